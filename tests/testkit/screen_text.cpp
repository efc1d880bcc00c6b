/*
 * Turns screen cells into plain text: ScreenText stacks whole rows from RowText, which gives one
 * character per cell so that columns stay aligned.
 */
#include "testkit/screen_text.h"

namespace orbilex::testkit {

std::string RowText(const ScreenImage& cells, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    Byte code = cells.CodeAt(column, row);
    char shown = '?';
    // Codes 0 and 32 look alike in the text, so comparing pictures cannot tell them apart.
    if (code == 0 || code == 32) shown = ' ';
    else if (code == 16) shown = '>';
    else if (code == 176) shown = '#';
    else if (code > 32 && code < 127) shown = static_cast<char>(code);
    text.push_back(shown);
  }
  return text;
}

std::string ScreenText(const ScreenImage& cells, int top, int bottom) {
  std::string text;
  for (int row = top; row <= bottom; ++row) text += RowText(cells, row) + "\n";
  return text;
}

}  // namespace orbilex::testkit
