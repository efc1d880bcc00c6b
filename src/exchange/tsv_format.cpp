#include "exchange/tsv_format.h"

#include <cstdint>
#include <cstring>

#include "exchange/entry_rules.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "exchange/mailto_link.h"
#include "records/category_storage.h"
#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

void AppendEscaped(std::string& out, std::string_view stored) {
  for (char byte : stored) {
    switch (byte) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case kBellCode: out += "\\a"; break;
      default: AppendUtf8(out, CharacterOfByte(static_cast<Byte>(byte)));
    }
  }
}

class TsvWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    // An E-Mail address has no prefix, so one that begins like a link
    // would be read back into another category: it goes as a mailto: link.
    if (category == Category::Email && SchemeOf(TextOfStored(entry.Address()))) {
      AppendEscaped(out_, MailtoLink(entry.Address()));
    } else {
      out_ += StorageOf(category).addressPrefix;
      AppendEscaped(out_, entry.Address());
    }
    out_ += '\t';
    AppendEscaped(out_, entry.Description());
    out_ += '\n';
  }
};

// Reads the lines of the text in turn: an address, a TAB and a
// description, or an address alone; an empty line holds no entry. A TAB,
// CR, LF, bell or backslash written \t, \r, \n, \a or \\ is that
// character; any other backslash is a character of the text.
class TsvReader {
 public:
  TsvReader(InputText& text, const EntryTaker& take) : text_(text), take_(take) {}

  std::optional<FormatError> Read() {
    for (;;) {
      const std::u32string_view window = text_.Window();
      if (window.empty()) break;
      std::size_t at = 0;
      while (at < window.size()) {
        // The characters of a run without anything to mind go at once.
        const std::size_t from = at;
        if (!backslash_ && !carriageReturn_) at = NextMinded(window, at);
        if (at > from) {
          Field().Add(window.substr(from, at - from));
          column_ += static_cast<long>(at - from);
          seen_ = true;
          continue;
        }
        if (!Character(window[at++])) return error_;
      }
      text_.Skip(window.size());
    }
    if (carriageReturn_) {
      // A CR ends a line only before an LF: the last line keeps it.
      carriageReturn_ = false;
      if (!Plain(U'\r')) return error_;
    }
    if (seen_) EndLine();
    return std::nullopt;
  }

 private:
  static bool Minded(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\t' || c == U'\\'; }
  // The first character to mind from the one at, or the window's end;
  // four at a time where none is.
  static std::size_t NextMinded(std::u32string_view window, std::size_t at) {
    using Four = std::uint32_t __attribute__((vector_size(16)));
    while (at + 4 <= window.size()) {
      Four c;
      std::memcpy(&c, window.data() + at, sizeof c);
      constexpr Four kLineEnd = {'\n', '\n', '\n', '\n'}, kReturn = {'\r', '\r', '\r', '\r'},
                     kTab = {'\t', '\t', '\t', '\t'}, kBackslash = {'\\', '\\', '\\', '\\'};
      const auto minded = (c == kLineEnd) | (c == kReturn) | (c == kTab) | (c == kBackslash);
      std::uint64_t half[2];
      std::memcpy(half, &minded, sizeof half);
      if ((half[0] | half[1]) != 0) break;
      at += 4;
    }
    while (at < window.size() && !Minded(window[at])) ++at;
    return at;
  }

  HeldText& Field() { return description_ ? descriptionText_ : addressText_; }

  // Takes the character; false at an error.
  bool Character(char32_t c) {
    if (carriageReturn_) {
      carriageReturn_ = false;
      // Before an LF, the CR is part of the line end.
      if (c != U'\n' && !Plain(U'\r')) return false;
    }
    if (c == U'\r') {
      carriageReturn_ = true;
      return true;
    }
    if (c == U'\n') {
      EndLine();
      return true;
    }
    return Plain(c);
  }

  // A character of the line that ends no line; false at an error.
  bool Plain(char32_t c) {
    seen_ = true;
    ++column_;
    if (backslash_) {
      backslash_ = false;
      char32_t meant = 0;
      switch (c) {
        case U't': meant = U'\t'; break;
        case U'n': meant = U'\n'; break;
        case U'r': meant = U'\r'; break;
        case U'\\': meant = U'\\'; break;
        case U'a': meant = kBellCode; break;
        default: break;
      }
      if (meant != 0) {
        Field().Add(meant);
        return true;
      }
      Field().Add(U'\\');
    }
    if (c == U'\\') {
      backslash_ = true;
      return true;
    }
    if (c != U'\t') {
      Field().Add(c);
      return true;
    }
    if (description_) {
      error_ = FormatError{line_, column_, "a second TAB: each line is an address, a TAB and a description"};
      return false;
    }
    description_ = true;
    return true;
  }

  // Ends the line: a backslash at its end is a character of the text.
  void EndLine() {
    if (backslash_) Field().Add(U'\\');
    backslash_ = false;
    if (seen_) {
      // One entry handed on again and again: its texts' buffers go back
      // to the held texts for the next line.
      entry_.line = line_;
      addressText_.MoveTo(entry_.address, entry_.addressLength);
      descriptionText_.MoveTo(entry_.description, entry_.descriptionLength);
      entry_.category.reset();
      entry_.link = false;
      entry_.refusal.clear();
      take_(std::move(entry_));
    }
    addressText_.Clear();
    descriptionText_.Clear();
    description_ = false;
    seen_ = false;
    column_ = 0;
    ++line_;
  }

  InputText& text_;
  const EntryTaker& take_;
  long line_ = 1;
  long column_ = 0;  // of the last character taken of the line
  bool seen_ = false;  // the line holds a character
  bool description_ = false;  // past the line's TAB
  bool backslash_ = false;  // a backslash, its meaning told by what follows
  bool carriageReturn_ = false;  // a CR, a line end if an LF follows
  HeldText addressText_, descriptionText_;
  ReadEntry entry_;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeTsvWriter(std::string& out) { return std::make_unique<TsvWriter>(out); }

std::optional<FormatError> ReadTsv(InputText& text, const EntryTaker& take) { return TsvReader(text, take).Read(); }

}  // namespace orbilex
