#pragma once
// Reading a screen back as text, for comparing it with small expected pictures.
#include <string>

#include "console/screen_backend.h"

namespace orbilex::testkit {

// The characters of the row from column first to column last; codes outside
// printable ASCII show as '?', except 0 and 32 (blank), 16 ('>'), 176 ('#').
std::string RowText(const ScreenImage& cells, int row, int first = 1, int last = kScreenColumns);
// The rows top..bottom, each a line ending in '\n'.
std::string ScreenText(const ScreenImage& cells, int top = 1, int bottom = kScreenRows);

}  // namespace orbilex::testkit
