#pragma once
// The glyphs of code page 437: which Unicode character shows each of the 256
// character codes on a terminal, and back from a typed character to its code.
#include <optional>
#include <string>
#include <string_view>

#include "support/byte.h"

namespace orbilex {

// The Unicode character that shows the code. Code 0 shows blank.
char32_t Cp437Glyph(Byte code);

// The code whose glyph is the character; nothing when no code shows it.
// A space gives 32, never 0.
std::optional<Byte> Cp437FromUnicode(char32_t character);

// Appends the character to the text in UTF-8.
void AppendUtf8(std::string& text, char32_t character);

// Code-page-437 text in UTF-8, for a printer that takes Unicode text: the
// line ends CR (13) and LF (10) stay control codes and every other code
// becomes its glyph, so that the printout shows what the screen shows.
std::string Cp437TextToUtf8(std::string_view text);

}  // namespace orbilex
