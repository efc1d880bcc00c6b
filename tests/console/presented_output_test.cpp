// The text screen's output as a terminal shows it: random console output
// (windows, text that wraps and scrolls, colours, cursor moves, new images,
// cleared windows) with the display presented at random moments, each
// present rendered with the changes the text screen tells and played on an
// emulated terminal, which must then show exactly the model.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/screen_renderer.h"
#include "console/terminal_capabilities.h"
#include "console/text_screen.h"
#include "support/failure.h"
#include "terminal_emulator.h"
#include "testkit/headless_backend.h"

namespace orbilex {
namespace {

using testkit::TerminalEmulator;

struct TerminalCase {
  const char* name;
  int columns, rows;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name << " " << c.columns << "x" << c.rows; }

// Renders every present for the terminal and plays it on the emulator.
class RenderingTerminal : public HeadlessBackend {
 public:
  RenderingTerminal(const TerminalCapabilities& capabilities, int columns, int rows)
      : capabilities_(capabilities),
        renderer_(capabilities_),
        terminal_(columns, rows, capabilities_.newlineGlitch, capabilities_.backColourErase) {
    renderer_.SetTerminalSize(columns, rows);
  }
  void Present(const DisplayState& state, const ScreenChanges& changes) override {
    HeadlessBackend::Present(state, changes);
    std::string out;
    renderer_.Render(state, changes, out);
    sent += out.size();
    terminal_.Play(out);
    ExpectShowsModel();
  }

  void ExpectShowsModel() {
    const std::string differences = testkit::Differences(terminal_, Display(), capabilities_);
    if (!differences.empty() && ++failures <= 3) ADD_FAILURE() << "present " << PresentCount() << ": " << differences;
  }

  int RowMoves() const { return terminal_.RowMoves(); }
  int failures = 0;
  std::size_t sent = 0;

 private:
  TerminalCapabilities capabilities_;
  ScreenRenderer renderer_;
  TerminalEmulator terminal_;
};

// A screen with a frame around the list window, as the list screens have.
ScreenImage FramedImage() {
  ImageCanvas canvas(32, Attribute(15, 0));
  canvas.SingleFrame(1, 1, 80, 25, Attribute(13, 0));
  canvas.Fill(2, 5, 79, 5, 196, Attribute(13, 0));
  canvas.Text(35, 2, "The Orbilex", Attribute(15, 0));
  return canvas.Image();
}

ScreenImage BoxImage() {
  ImageCanvas canvas(32, Attribute(15, 0));
  canvas.ShadowedBox(24, 5, 57, 19, 4).Text(30, 9, "1. Add Address", Attribute(15, 4));
  return canvas.Image();
}

class PresentedOutput : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(PresentedOutput, TheTerminalShowsTheModelAtEveryPresent) {
  const TerminalCase& c = GetParam();
  TerminalCapabilities capabilities;
  std::string error;
  ASSERT_TRUE(LoadTerminfo(c.name, capabilities, error)) << error;
  RenderingTerminal terminal(capabilities, c.columns, c.rows);
  InitTextScreen(terminal);
  std::mt19937 random(1789);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto text = [&](int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      const int kind = pick(0, 40);
      if (kind == 0) s += '\r';
      else if (kind == 1) s += '\n';
      else if (kind == 2) s += '\b';
      else if (kind < 6) s += ' ';
      else if (kind < 8) s += static_cast<char>(pick(128, 255));
      else s += static_cast<char>(pick('a', 'z'));
    }
    return s;
  };
  ShowScreen(FramedImage());
  SetWindow(3, 7, 77, 23);
  for (int step = 0; step < 1500 && !testing::Test::HasFailure(); ++step) {
    switch (pick(0, 30)) {
      case 0: ShowScreen(pick(0, 1) == 0 ? FramedImage() : BoxImage()); break;
      case 1: SetWindow(3, 7, 77, 23); break;
      case 2: SetWindow(1, 1, kScreenColumns, kScreenRows); break;
      case 3: {
        const int left = pick(1, 80), top = pick(1, 25);
        SetWindow(left, top, pick(left, 80), pick(top, 25));
        break;
      }
      case 4: ClearWindow(); break;
      case 5: HideCursor(); break;
      case 6: ShowCursor(); break;
      case 7: MoveCursor(pick(1, 80), pick(1, 25)); break;
      case 8: case 9: SetForeground(pick(0, 15)); break;
      case 10: SetBackground(pick(0, 7)); break;
      case 11: case 12: case 13: case 14: WriteLine(); break;
      case 15: case 16: case 17: case 18:
        // A key wait: the display is presented first.
        terminal.Key(' ');
        ReadKey();
        break;
      default: WriteText(text(pick(1, 90))); break;
    }
  }
  terminal.Key(' ');
  ReadKey();
  EXPECT_GT(terminal.PresentCount(), 100);
  // Rows that moved are moved on the terminal where that is cheaper, which
  // output like this makes it now and then.
  if (!capabilities.scrollRegion.empty() && c.columns == kScreenColumns) {
    EXPECT_GT(terminal.RowMoves(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PresentedOutput,
                         ::testing::Values(TerminalCase{"xterm-256color", 80, 25}, TerminalCase{"xterm-256color", 120, 40},
                                           TerminalCase{"tmux-256color", 80, 25}, TerminalCase{"linux", 80, 25},
                                           TerminalCase{"screen", 80, 25}, TerminalCase{"ansi", 80, 25},
                                           TerminalCase{"vt100", 80, 25}, TerminalCase{"linux", 90, 30}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name + "_" + std::to_string(info.param.columns);
                         });

}  // namespace
}  // namespace orbilex
