#include "exchange/json_format.h"

#include <array>
#include <cstdio>

#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"

namespace orbilex {
namespace {

void AppendString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

class JsonWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    out_ += "{\"category\":";
    AppendString(out_, ExchangeName(category));
    out_ += ",\"address\":";
    AppendString(out_, FullAddress(category, entry));
    out_ += ",\"description\":";
    AppendString(out_, ExportedUtf8(entry.Description()));
    out_ += "}\n";
  }
};

// Nesting deeper than this is refused rather than followed.
constexpr int kDeepest = 64;

// Reads one JSON value at a time from a line.
class JsonLine {
 public:
  explicit JsonLine(std::u32string_view text) : text_(text) {}

  // The members of the object that makes up the line; false with the error
  // set when the line is not one.
  bool Object(std::array<std::optional<std::u32string>, 3>& members, std::array<bool, 3>& notText) {
    SkipSpaces();
    if (!Take(U'{')) return Fail("a line that is no JSON object");
    SkipSpaces();
    if (!Take(U'}')) {
      for (;;) {
        SkipSpaces();
        std::u32string name;
        if (!String(name)) return false;
        SkipSpaces();
        if (!Take(U':')) return Fail("no : after a member's name");
        SkipSpaces();
        int known = -1;
        for (int i = 0; i < 3; ++i)
          if (name == kNames[i]) known = i;
        if (known >= 0) {
          if (members[known] || notText[known]) return Fail("a second member " + Utf8Of(name));
          if (at_ < text_.size() && text_[at_] == U'"') {
            std::u32string value;
            if (!String(value)) return false;
            members[known] = std::move(value);
          } else {
            if (!Value(1)) return false;
            notText[known] = true;
          }
        } else if (!Value(1)) {
          return false;
        }
        SkipSpaces();
        if (Take(U'}')) break;
        if (!Take(U',')) return Fail("no , or } after a member");
      }
    }
    SkipSpaces();
    if (at_ != text_.size()) return Fail("more after the object");
    return true;
  }

  const std::string& Error() const { return error_; }
  long Column() const { return static_cast<long>(at_) + 1; }

 private:
  static constexpr std::array<std::u32string_view, 3> kNames = {U"category", U"address", U"description"};

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  void SkipSpaces() {
    while (at_ < text_.size() && (text_[at_] == U' ' || text_[at_] == U'\t' || text_[at_] == U'\r')) ++at_;
  }
  bool Take(char32_t c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::u32string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("a value that is not JSON");
    at_ += word.size();
    return true;
  }
  int Hex4() {
    if (text_.size() - at_ < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char32_t c = text_[at_ + i];
      int digit = c >= U'0' && c <= U'9'   ? static_cast<int>(c - U'0')
                  : c >= U'a' && c <= U'f' ? static_cast<int>(c - U'a' + 10)
                  : c >= U'A' && c <= U'F' ? static_cast<int>(c - U'A' + 10)
                                           : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    at_ += 4;
    return value;
  }

  bool String(std::u32string& value) {
    if (!Take(U'"')) return Fail("no string where one belongs");
    for (;;) {
      if (at_ >= text_.size()) return Fail("a string that never ends");
      const char32_t c = text_[at_++];
      if (c == U'"') return true;
      if (c < 0x20) {
        --at_;
        return Fail("a control character in a string");
      }
      if (c != U'\\') {
        value += c;
        continue;
      }
      if (at_ >= text_.size()) return Fail("a string that never ends");
      switch (text_[at_++]) {
        case U'"': value += U'"'; break;
        case U'\\': value += U'\\'; break;
        case U'/': value += U'/'; break;
        case U'b': value += U'\b'; break;
        case U'f': value += U'\f'; break;
        case U'n': value += U'\n'; break;
        case U'r': value += U'\r'; break;
        case U't': value += U'\t'; break;
        case U'u': {
          int unit = Hex4();
          if (unit < 0) return Fail("a \\u escape without four hex digits");
          char32_t character = static_cast<char32_t>(unit);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = -1;
            if (Take(U'\\') && Take(U'u')) low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) return Fail("half of a surrogate pair");
            character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return Fail("half of a surrogate pair");
          }
          value += character;
          break;
        }
        default: --at_; return Fail("an escape JSON does not have");
      }
    }
  }

  bool Number() {
    Take(U'-');
    auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= U'0' && text_[at_] <= U'9') ++at_;
      return at_ > from;
    };
    if (Take(U'0')) {
    } else if (!digits()) {
      return Fail("a value that is not JSON");
    }
    if (Take(U'.') && !digits()) return Fail("a number without digits after its point");
    if (Take(U'e') || Take(U'E')) {
      if (!Take(U'+')) Take(U'-');
      if (!digits()) return Fail("a number without digits in its exponent");
    }
    return true;
  }

  // Steps over one value of any kind.
  bool Value(int depth) {
    if (depth > kDeepest) return Fail("values nested too deep");
    SkipSpaces();
    if (at_ >= text_.size()) return Fail("a value missing");
    const char32_t c = text_[at_];
    if (c == U'"') {
      std::u32string ignored;
      return String(ignored);
    }
    if (c == U'{' || c == U'[') {
      const char32_t close = c == U'{' ? U'}' : U']';
      ++at_;
      SkipSpaces();
      if (Take(close)) return true;
      for (;;) {
        SkipSpaces();
        if (c == U'{') {
          std::u32string ignored;
          if (!String(ignored)) return false;
          SkipSpaces();
          if (!Take(U':')) return Fail("no : after a member's name");
        }
        if (!Value(depth + 1)) return false;
        SkipSpaces();
        if (Take(close)) return true;
        if (!Take(U',')) return Fail("no , between values");
      }
    }
    if (c == U't') return Word(U"true");
    if (c == U'f') return Word(U"false");
    if (c == U'n') return Word(U"null");
    return Number();
  }

  std::u32string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

// One object; a line of nothing but spaces and TABs holds no entry.
void ReadJsonLine(const TextLine& line, ReadResult& result) {
  if (line.text.find_first_not_of(U" \t") == std::u32string_view::npos) return;
  JsonLine parser(line.text);
  std::array<std::optional<std::u32string>, 3> members;
  std::array<bool, 3> notText{};
  if (!parser.Object(members, notText)) {
    result.error = FormatError{line.number, parser.Column(), parser.Error()};
    return;
  }
  ReadEntry entry;
  entry.line = line.number;
  if (members[1]) entry.address = *members[1];
  if (members[2]) entry.description = *members[2];
  if (notText[0] || notText[1] || notText[2]) {
    entry.refusal = "a member category, address or description that is no string";
  } else if (!members[1]) {
    entry.refusal = "no member address";
  } else if (members[0] && !members[0]->empty()) {
    entry.category = CategoryNamed(Utf8Of(*members[0]));
    if (!entry.category) entry.refusal = "no category is named " + Utf8Of(*members[0]);
  }
  result.entries.push_back(std::move(entry));
}

}  // namespace

std::unique_ptr<EntryWriter> MakeJsonWriter(std::string& out) { return std::make_unique<JsonWriter>(out); }

ReadResult ReadJson(std::string_view bytes) { return ReadEachLine(bytes, ReadJsonLine); }

}  // namespace orbilex
