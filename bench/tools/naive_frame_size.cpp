// Prints the size in bytes of one full 80x25 frame of a menu image drawn
// naively for a terminal type: the cursor sent home, every cell's glyph, and
// one colour change (foreground and background in one sequence) at the
// start of every run of cells in one attribute.
//
//   naive_frame_size TERMINAL main|email
#include <cstdio>
#include <cstring>
#include <string>

#include "support/cp437_glyphs.h"
#include "console/screen_renderer.h"
#include "console/terminal_capabilities.h"
#include "shell/menu_screens.h"

int main(int argc, char** argv) {
  using namespace orbilex;
  if (argc != 3 || (std::strcmp(argv[2], "main") != 0 && std::strcmp(argv[2], "email") != 0)) {
    std::fprintf(stderr, "usage: %s TERMINAL main|email\n", argv[0]);
    return 2;
  }
  TerminalCapabilities capabilities;
  std::string error;
  if (!LoadTerminfo(argv[1], capabilities, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  const ScreenImage& image = std::strcmp(argv[2], "main") == 0 ? MainMenuScreen : CategoryMenuScreen(Category::Email);
  std::size_t size = Expand(capabilities.cursorAddress, 0, 0).size();
  int previous = -1;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      Byte attribute = image.AttributeAt(column, row);
      if (attribute != previous) {
        // "ESC [ 3 x m" and "ESC [ 4 y m" joined as "ESC [ 3 x ; 4 y m".
        size += Expand(capabilities.setForeground, TerminalColour(attribute & 15)).size() +
                Expand(capabilities.setBackground, TerminalColour(attribute >> 4)).size() - 2;
        previous = attribute;
      }
      std::string glyph;
      AppendUtf8(glyph, Cp437Glyph(image.CodeAt(column, row)));
      size += glyph.size();
    }
  std::printf("%zu\n", size);
  return 0;
}
