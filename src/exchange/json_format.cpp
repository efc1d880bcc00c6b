/*
 * Writes entries as one-line JSON objects and reads such lines back without building a tree of
 * values. Read walks the text line by line; Line parses one object with String, Value and their
 * helpers, which all step through the same InputText, and TakeEntry hands the result to the taker.
 * Broken syntax ends the reading with an error at line_ and column_, while a well-formed object
 * that makes no usable entry is handed on with a refusal and reading continues. Whatever takes
 * characters within a line must also move column_, or errors point to the wrong place.
 */
#include "exchange/json_format.h"

#include <array>
#include <cstdio>

#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "support/ascii_case.h"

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

// What stands for the end of a line: no character of it.
constexpr char32_t kLineEnd = 0xFFFFFFFF;

// Reads the lines of the text in turn, each one JSON object, one JSON
// value at a time; a line of nothing but spaces and TABs holds no entry.
class JsonReader {
 public:
  JsonReader(InputText& text, const EntryTaker& take) : text_(text), take_(take) {}

  // Line leaves the line end untaken, so it is skipped here, as two characters for CR LF. A last
  // line without one simply ends the loop.
  std::optional<FormatError> Read() {
    for (; !text_.AtEnd(); ++line_) {
      column_ = 1;
      if (!Line()) return FormatError{line_, column_, error_};
      // Past the line end.
      if (Cur() == kLineEnd && !text_.AtEnd()) text_.Skip(text_.Peek() == U'\r' ? 2 : 1);
    }
    return std::nullopt;
  }

 private:
  // The position of a name here is also its index in members, given and notText, and TakeEntry
  // relies on it.
  static constexpr std::array<std::u32string_view, 3> kNames = {U"category", U"address", U"description"};

  // The character at hand, kLineEnd at an LF, a CR before one, or the end
  // of the text.
  char32_t Cur() {
    // A CR ends a line only before an LF, hence the look at two characters. A lone CR is returned
    // as itself: SkipSpaces steps over it, String refuses it.
    const std::u32string_view two = text_.Ahead(2);
    if (two.empty() || two[0] == U'\n' || (two[0] == U'\r' && two.size() == 2 && two[1] == U'\n')) return kLineEnd;
    return two[0];
  }
  void Step() {
    text_.Skip();
    ++column_;
  }

  // The object of the line, handed over as an entry; false with the error
  // set when the line is not one.
  bool Line() {
    bool carriageReturn = false;
    SkipSpaces(&carriageReturn);
    // Spaces with a stray CR among them do not count as an empty line and go on to fail at the
    // missing brace.
    if (Cur() == kLineEnd && !carriageReturn) return true;
    std::array<HeldText, 3> members;
    std::array<bool, 3> given{}, notText{};
    if (!Take(U'{')) return Fail("a line that is no JSON object");
    SkipSpaces();
    if (!Take(U'}')) {
      for (;;) {
        SkipSpaces();
        name_.Clear();
        if (!String(&name_)) return false;
        SkipSpaces();
        if (!Take(U':')) return Fail("no : after a member's name");
        SkipSpaces();
        int known = -1;
        for (int i = 0; i < 3; ++i)
          if (name_.whole() && name_.text() == kNames[i]) known = i;
        if (known >= 0) {
          // Both arrays mark a name as seen, so "address":1 followed by "address":"x" is refused
          // too. Repeats of other names are not noticed.
          if (given[known] || notText[known]) return Fail("a second member " + Utf8Of(name_.text()));
          if (Cur() == U'"') {
            if (!String(&members[known])) return false;
            given[known] = true;
          } else {
            // The value is still parsed to its end, so a syntax error in it stops the reading;
            // otherwise TakeEntry turns the mark into a refusal of this entry alone.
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
    if (Cur() != kLineEnd) return Fail("more after the object");
    TakeEntry(members, given, notText);
    return true;
  }

  // A member that is no string takes precedence over a missing address. An empty category counts
  // as a missing one, whereas an empty address still counts as given. A missing description
  // arrives as empty text of length 0.
  void TakeEntry(const std::array<HeldText, 3>& members, const std::array<bool, 3>& given,
                 const std::array<bool, 3>& notText) {
    ReadEntry entry;
    entry.line = line_;
    members[1].CopyTo(entry.address, entry.addressLength);
    members[2].CopyTo(entry.description, entry.descriptionLength);
    if (notText[0] || notText[1] || notText[2]) {
      entry.refusal = "a member category, address or description that is no string";
    } else if (!given[1]) {
      entry.refusal = "no member address";
    } else if (given[0] && !members[0].empty()) {
      SetCategoryNamed(entry, members[0].text());
    }
    take_(std::move(entry));
  }

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  void SkipSpaces(bool* carriageReturn = nullptr) {
    for (char32_t c = Cur(); c == U' ' || c == U'\t' || c == U'\r'; c = Cur()) {
      if (c == U'\r' && carriageReturn != nullptr) *carriageReturn = true;
      Step();
    }
  }
  bool Take(char32_t c) {
    if (Cur() != c) return false;
    Step();
    return true;
  }
  bool Word(std::u32string_view word) {
    // Only the word itself is compared: "truex" passes here and fails in the caller, which finds
    // the x where a comma or a closing bracket belongs.
    if (text_.Ahead(word.size()) != word) return Fail("a value that is not JSON");
    for (std::size_t i = 0; i < word.size(); ++i) Step();
    return true;
  }
  int Hex4() {
    // All four digits are checked before one is taken, so after a failure column_ still points at
    // the first of them.
    const std::u32string_view digits = text_.Ahead(4);
    if (digits.size() < 4) return -1;
    int value = 0;
    for (const char32_t c : digits) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    for (int i = 0; i < 4; ++i) Step();
    return value;
  }
  // A string, its text added to the value unless that is null.
  bool String(HeldText* value) {
    if (!Take(U'"')) return Fail("no string where one belongs");
    for (;;) {
      // A run of plain characters goes at once.
      const std::u32string_view window = text_.Window();
      // A run stops before characters below 0x20, so it never crosses a line end and column_ can
      // grow by its whole length. It views InputText's own buffer and has to be added before the
      // next look at the text, which may refill that buffer.
      std::size_t run = 0;
      while (run < window.size() && window[run] >= 0x20 && window[run] != U'"' && window[run] != U'\\') ++run;
      if (run > 0) {
        if (value != nullptr) value->Add(window.substr(0, run));
        text_.Skip(run);
        column_ += static_cast<long>(run);
        continue;
      }
      const char32_t c = Cur();
      if (c == kLineEnd) return Fail("a string that never ends");
      if (c < 0x20) return Fail("a control character in a string");
      Step();
      if (c == U'"') return true;
      const char32_t escape = Cur();
      if (escape == kLineEnd) return Fail("a string that never ends");
      char32_t character = 0;
      switch (escape) {
        case U'"': character = U'"'; break;
        case U'\\': character = U'\\'; break;
        case U'/': character = U'/'; break;
        case U'b': character = U'\b'; break;
        case U'f': character = U'\f'; break;
        case U'n': character = U'\n'; break;
        case U'r': character = U'\r'; break;
        case U't': character = U'\t'; break;
        case U'u': {
          Step();
          int unit = Hex4();
          if (unit < 0) return Fail("a \\u escape without four hex digits");
          character = static_cast<char32_t>(unit);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = -1;
            if (Take(U'\\') && Take(U'u')) low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) return Fail("half of a surrogate pair");
            character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return Fail("half of a surrogate pair");
          }
          if (value != nullptr) value->Add(character);
          // Hex4 has already stepped past the digits; the Step after the switch is for the
          // one-letter escapes and would swallow a character here.
          continue;
        }
        default: return Fail("an escape JSON does not have");
      }
      Step();
      if (value != nullptr) value->Add(character);
    }
  }
  bool Digits() {
    bool any = false;
    for (char32_t c = Cur(); c >= U'0' && c <= U'9'; c = Cur()) {
      Step();
      any = true;
    }
    return any;
  }
  bool Number() {
    Take(U'-');
    // A leading 0 stands alone: of "01" only the 0 is taken, and the caller then fails at the 1.
    if (Take(U'0')) {
    } else if (!Digits()) {
      return Fail("a value that is not JSON");
    }
    if (Take(U'.') && !Digits()) return Fail("a number without digits after its point");
    if (Take(U'e') || Take(U'E')) {
      if (!Take(U'+')) Take(U'-');
      if (!Digits()) return Fail("a number without digits in its exponent");
    }
    return true;
  }
  // Steps over one value of any kind.
  bool Value(int depth) {
    // The depth bounds the recursion. A member's value has depth 1, so 64 nested arrays pass only
    // if the innermost is empty; an element in it would have depth 65.
    if (depth > kDeepest) return Fail("values nested too deep");
    SkipSpaces();
    const char32_t c = Cur();
    if (c == kLineEnd) return Fail("a value missing");
    if (c == U'"') return String(nullptr);
    if (c == U'{' || c == U'[') {
      const char32_t close = c == U'{' ? U'}' : U']';
      Step();
      SkipSpaces();
      // An empty object or array is accepted only here. After a comma the loop demands another
      // value or name, so "[1,]" fails.
      if (Take(close)) return true;
      for (;;) {
        SkipSpaces();
        if (c == U'{') {
          if (!String(nullptr)) return false;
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
    // Anything else is tried as a number, which is also where a character that begins no value is
    // refused.
    return Number();
  }

  InputText& text_;
  const EntryTaker& take_;
  long line_ = 1;
  long column_ = 1;  // of the character at hand
  HeldText name_;    // of the member at hand
  std::string error_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeJsonWriter(std::string& out) { return std::make_unique<JsonWriter>(out); }

// Nothing returned means that no line was malformed up to the end of the text. A byte that is not
// UTF-8 ends the text as well, and text.BadByte() tells that case.
std::optional<FormatError> ReadJson(InputText& text, const EntryTaker& take) { return JsonReader(text, take).Read(); }

}  // namespace orbilex
