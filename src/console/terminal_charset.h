#pragma once
// The character set the terminal shows and sends, as the user's locale
// names it: UTF-8, or another set such as ISO-8859-1 in which the
// code-page-437 glyphs it has are single bytes. Converts both ways between
// those bytes and code-page-437 codes; the screen model, the data files and
// the reports keep code page 437 whatever the terminal's set.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/byte.h"

namespace orbilex {

// A character typed in the terminal's set: how many bytes it took (0: the
// bytes so far may still become one, wait for more) and its
// code-page-437 code (nothing: code page 437 lacks it, or the bytes were
// not a character).
struct TypedCharacter {
  std::size_t length = 0;
  std::optional<Byte> code;
};

class TerminalCharset {
 public:
  // UTF-8.
  TerminalCharset() = default;
  // The set of that name, as the C library names it ("ISO-8859-1",
  // "KOI8-R", "UTF-8"...). A set the C library cannot convert is taken as
  // plain ASCII.
  static TerminalCharset Named(std::string_view codeset);

  bool IsUtf8() const { return codeset_.empty(); }
  // The set's name; "UTF-8" for UTF-8.
  std::string Name() const { return IsUtf8() ? "UTF-8" : codeset_; }
  // Whether a character of the set may take more than one byte (EUC-JP,
  // GB18030...): a high byte alone then starts a character.
  bool MultiByte() const { return IsUtf8() || multiByte_; }

  // Outside UTF-8: the one byte that shows the code's glyph in this set,
  // nothing where the set lacks the glyph or has it only in more bytes or
  // in a byte a terminal may take for a control code (0 to 31, 127, 128 to
  // 159). Code 0 shows as a blank.
  std::optional<unsigned char> GlyphByte(Byte code) const;

  // Outside UTF-8: the character typed at the front of the bytes, whose
  // first byte is 128 or above. timedOut: nothing more will come for it.
  TypedCharacter DecodeTyped(std::string_view bytes, bool timedOut) const;

 private:
  std::string codeset_;  // empty for UTF-8
  bool multiByte_ = false;
  // -1 where there is none.
  std::array<short, 256> glyphBytes_{};
  std::array<short, 256> typedCodes_{};  // single-byte sets: the code of each byte
};

// The character set of the user's locale (LC_ALL, LC_CTYPE or LANG, the
// first that is set): UTF-8 when the locale's codeset is UTF-8, when the
// locale is the plain C or POSIX one (which says nothing of the terminal),
// or when it is not installed; the locale's codeset otherwise. The
// program's own locale stays "C".
TerminalCharset LocaleCharset();

// The rule behind LocaleCharset, for a locale of that name and codeset.
TerminalCharset CharsetForLocale(std::string_view localeName, std::string_view codeset);

}  // namespace orbilex
