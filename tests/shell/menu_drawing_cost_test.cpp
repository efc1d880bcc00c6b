// What the menus cost on a real terminal: the bytes the renderer sends for
// a pointer move and for going from the main menu into a category menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cp437_glyphs.h"
#include "testkit/headless_backend.h"
#include "console/screen_renderer.h"
#include "console/terminal_capabilities.h"
#include "console/text_screen.h"
#include "shell/main_menu.h"
#include "shell/menu_screens.h"
#include "support/failure.h"

namespace orbilex {
namespace {

constexpr Byte kEnter = 13;
constexpr Byte kDown = 80;

// The scripted keyboard, with every present also rendered for a terminal;
// the bytes sent between two key waits are kept per wait.
class RenderingBackend : public HeadlessBackend {
 public:
  explicit RenderingBackend(const TerminalCapabilities& capabilities) : renderer_(capabilities) {}
  void Present(const DisplayState& state, const ScreenChanges& changes) override {
    HeadlessBackend::Present(state, changes);
    renderer_.Render(state, changes, sent_);
  }
  KeyStroke WaitKey() override {
    sentPerKey.push_back(sent_);
    sent_.clear();
    return HeadlessBackend::WaitKey();
  }
  std::vector<std::string> sentPerKey;

 private:
  ScreenRenderer renderer_;
  std::string sent_;
};

// A plain full frame: every cell's glyph, and the colours set afresh at the
// start of every run of cells in one attribute.
std::size_t NaiveFrameSize(const TerminalCapabilities& capabilities, const ScreenImage& image) {
  std::size_t size = Expand(capabilities.cursorAddress, 0, 0).size();
  int previous = -1;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      Byte attribute = image.AttributeAt(column, row);
      if (attribute != previous) {
        size += Expand(capabilities.setForeground, TerminalColour(attribute & 15)).size() +
                Expand(capabilities.setBackground, TerminalColour(attribute >> 4)).size() - 2;  // as one sequence
        previous = attribute;
      }
      std::string glyph;
      AppendUtf8(glyph, Cp437Glyph(image.CodeAt(column, row)));
      size += glyph.size();
    }
  return size;
}

TEST(MenuDrawingCost, APointerMoveAndAChangeOfMenuSendLittle) {
  for (const char* terminal : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(terminal);
    TerminalCapabilities capabilities;
    std::string error;
    ASSERT_TRUE(LoadTerminfo(terminal, capabilities, error)) << error;
    RenderingBackend backend(capabilities);
    InitTextScreen(backend);
    // Main menu: Down to item 2, Enter into the FTP menu, then out and Exit.
    backend.Extended(kDown).Key(kEnter).Key(27).Keys("5").Key(kEnter);
    MainMenu();

    ASSERT_GE(backend.sentPerKey.size(), 3u);
    const std::string& pointerMove = backend.sentPerKey[1];
    EXPECT_LE(pointerMove.size(), 40u) << testing::PrintToString(pointerMove);
    const std::string& intoCategory = backend.sentPerKey[2];
    EXPECT_LE(intoCategory.size(), NaiveFrameSize(capabilities, CategoryMenuScreen(Category::Ftp)) / 2)
        << "sent " << intoCategory.size() << " bytes";
  }
}

}  // namespace
}  // namespace orbilex
