#pragma once
// Messages on standard error quote what input files and the command line
// hold, and the terminal must show those bytes, never obey them.
#include <string>
#include <string_view>

namespace orbilex {

// The message with every control character (C0, DEL, C1) and every byte
// of no UTF-8 character written as \xNN. So is each byte of the format
// characters that show nothing or reorder the text around them (the
// zero-width characters, the direction marks, embeddings, overrides and
// isolates, the line and paragraph separators, the word joiner and
// invisible operators, U+FEFF).
std::string TerminalSafe(std::string_view message);

}  // namespace orbilex
