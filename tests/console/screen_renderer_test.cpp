/*
 * Renders display states to terminal bytes, plays those bytes on an emulated terminal and compares
 * what it then shows with the model. A renderer sends only what differs from what it sent before,
 * so a renderer and its emulator have to stay in step: the output string is emptied before it is
 * reused, and updates are played in order. One test runs long random sequences on several terminal
 * types, while the others pin down single rules such as the last cell, a changed size, colour
 * order and the cursor. The code page 437 glyph table that the comparisons rest on is checked at
 * the end.
 */
#include "console/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "support/cp437_glyphs.h"
#include "console/terminal_capabilities.h"
#include "terminal_emulator.h"

namespace orbilex {
namespace {

using testkit::TerminalEmulator;

// A failed load is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The test then goes on with whatever the capabilities hold.
TerminalCapabilities Terminfo(const std::string& type) {
  TerminalCapabilities capabilities;
  std::string error;
  EXPECT_TRUE(LoadTerminfo(type, capabilities, error)) << error;
  return capabilities;
}

// A screen as the program would show it: a coloured background, a framed box
// and a line of text.
DisplayState MenuLikeState() {
  ImageCanvas canvas(176, Attribute(1, 7));
  // Later drawing overwrites earlier drawing, so the fill comes before the frame on the same
  // rectangle, and the text and the pointer come last.
  canvas.Fill(20, 5, 60, 15, 32, Attribute(15, 1)).SingleFrame(20, 5, 60, 15, Attribute(14, 1));
  canvas.Text(25, 7, "1. E-Mail Addresses", Attribute(15, 1)).Text(25, 8, "2. FTP Sites", Attribute(15, 1));
  // The pointer stands two columns left of the text. The cell below it, (23, 8), is a blank of the
  // box, which the pointer-move test relies on.
  canvas.Put(23, 7, 16, Attribute(12, 1));
  DisplayState state;
  state.cells = canvas.Image();
  state.cursorVisible = false;
  return state;
}

// Every cell of the screen shows the model's glyph in the model's colours.
void ExpectShows(const TerminalEmulator& terminal, const DisplayState& state, int terminalColours = 256) {
  // With fewer than eight colours only the glyphs are compared.
  const bool colours = terminalColours >= 8;
  int wrong = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const testkit::EmulatedCell& cell = terminal.At(column, row);
      Byte code = state.cells.CodeAt(column, row);
      Byte attribute = state.cells.AttributeAt(column, row);
      bool same = cell.glyph == Cp437Glyph(code);
      // The cell under a visible cursor is judged separately, because a blank there may have to be
      // bold where other blanks need not be.
      const bool underCursor = state.cursorVisible && column == state.cursorColumn && row == state.cursorRow;
      if (colours) same = same && testkit::ShowsColours(cell, attribute, terminalColours, underCursor);
      // The count goes up only for wrong cells and only the first five are reported, so a wholly
      // wrong screen does not give 2000 messages.
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << "cell (" << column << ", " << row << ") shows U+" << std::hex << int(cell.glyph)
                      << " instead of code " << std::dec << int(code) << " in attribute " << int(attribute);
    }
  EXPECT_EQ(terminal.CursorVisible(), state.cursorVisible);
  if (state.cursorVisible) {
    EXPECT_EQ(terminal.CursorColumn(), state.cursorColumn);
    EXPECT_EQ(terminal.CursorRow(), state.cursorRow);
  }
  // A scroll would push the top row off the terminal, so even one that is later painted over
  // counts as a failure.
  EXPECT_EQ(terminal.ScrolledLines(), 0);
}

// Random changes of the kinds the program makes: runs of text in one
// colour, single cells, whole new screens, cursor moves, showing and hiding.
void Scramble(std::mt19937& random, DisplayState& state) {
  // Both bounds are included, so pick(0, 9) covers the ten palette entries exactly.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static constexpr Byte kPalette[] = {0x07, 0x1F, 0x1E, 0x4F, 0x71, 0x70, 0x0C, 0x3B, 0x6E, 0x08};
  // Out of ten draws, one replaces the whole screen, one toggles the cursor, one moves it, and
  // seven write a short run.
  switch (pick(0, 9)) {
    case 0: {
      Byte code = static_cast<Byte>(pick(0, 255));
      Byte attribute = kPalette[pick(0, 9)];
      for (int i = 0; i < kScreenCells; ++i) {
        // Every 7th cell gets its own code and every 11th its own colour. Long equal runs are thus
        // broken at changing places, by a code, a colour or both.
        state.cells.bytes[i * 2] = (i % 7 == 0) ? static_cast<Byte>(pick(0, 255)) : code;
        state.cells.bytes[i * 2 + 1] = (i % 11 == 0) ? kPalette[pick(0, 9)] : attribute;
      }
      break;
    }
    case 1:
      state.cursorVisible = !state.cursorVisible;
      break;
    case 2:
      state.cursorColumn = pick(1, kScreenColumns);
      state.cursorRow = pick(1, kScreenRows);
      break;
    default: {
      int row = pick(1, kScreenRows);
      int column = pick(1, kScreenColumns);
      int length = pick(1, 30);
      Byte attribute = kPalette[pick(0, 9)];
      // The run is cut at the right edge and does not wrap: from column 75 with length 30, only
      // the six cells 75 to 80 are written.
      for (int i = 0; i < length && column + i <= kScreenColumns; ++i) {
        state.cells.bytes[CellOffset(column + i, row)] = static_cast<Byte>(pick(0, 255));
        state.cells.bytes[CellOffset(column + i, row) + 1] = attribute;
      }
    }
  }
}

struct TerminalCase {
  const char* name;
  int columns, rows;
  // Whether a character in the last column leaves the cursor there until the next one arrives,
  // instead of wrapping at once.
  bool delayedWrap;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of TerminalCase.
void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name << " " << c.columns << "x" << c.rows; }

class RendererOnTerminal : public ::testing::TestWithParam<TerminalCase> {};

// One renderer and one emulator live through all the frames, so a mistake in what the renderer
// believes is on the screen can surface in a later frame. The loop stops at the first failure,
// since later frames would only repeat it.
TEST_P(RendererOnTerminal, WhatTheTerminalShowsFollowsTheModelThroughManyChanges) {
  const TerminalCase& terminalCase = GetParam();
  TerminalCapabilities capabilities = Terminfo(terminalCase.name);
  ScreenRenderer renderer(capabilities);
  renderer.SetTerminalSize(terminalCase.columns, terminalCase.rows);
  TerminalEmulator terminal(terminalCase.columns, terminalCase.rows, terminalCase.delayedWrap);
  // A fixed seed repeats the same sequence of changes on every run with the same standard library.
  std::mt19937 random(2024);
  DisplayState state = MenuLikeState();
  for (int frame = 0; frame < 300 && !testing::Test::HasFailure(); ++frame) {
    std::string out;
    renderer.Render(state, out);
    terminal.Play(out);
    ExpectShows(terminal, state, capabilities.colours);
    Scramble(random, state);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RendererOnTerminal,
                         ::testing::Values(TerminalCase{"xterm-256color", 80, 25, true},
                                           TerminalCase{"xterm-256color", 120, 40, true},
                                           TerminalCase{"linux", 80, 25, true},
                                           TerminalCase{"screen", 80, 25, true},
                                           TerminalCase{"tmux-256color", 100, 30, true}),
                         [](const auto& info) {
                           // Test names may not contain a hyphen, and the width tells the two
                           // xterm cases apart: xterm_256color_80 and xterm_256color_120.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name + "_" + std::to_string(info.param.columns);
                         });

TEST(ScreenRenderer, TheBottomRightCellNeverScrollsATerminalThatWrapsAtOnce) {
  TerminalCapabilities capabilities = Terminfo("ansi");  // wraps at once, no delayed wrap
  DisplayState state = MenuLikeState();
  state.cursorVisible = true;  // this terminal cannot hide it
  {
    // With these two strings the renderer can turn automatic wrapping off for the last cell and on
    // again, so the full comparison, cell (80, 25) included, must hold.
    capabilities.exitAutoMargins = "\x1b[?7l";
    capabilities.enterAutoMargins = "\x1b[?7h";
    ScreenRenderer renderer(capabilities);
    TerminalEmulator terminal(80, 25, false);
    std::string out;
    renderer.Render(state, out);
    terminal.Play(out);
    ExpectShows(terminal, state, capabilities.colours);
  }
  {
    // Without a way to switch the wrap off, that one cell is left out.
    capabilities.exitAutoMargins.clear();
    // A new renderer and a new emulator start this half from an undrawn screen, so nothing is left
    // over from the first half.
    ScreenRenderer renderer(capabilities);
    TerminalEmulator terminal(80, 25, false);
    std::string out;
    renderer.Render(state, out);
    terminal.Play(out);
    EXPECT_EQ(terminal.ScrolledLines(), 0);
    EXPECT_EQ(terminal.At(1, 1).glyph, Cp437Glyph(176));
    // Column 79 is the last one that must be drawn in the bottom row. ExpectShows cannot be used
    // here, because it would also demand cell (80, 25).
    EXPECT_EQ(terminal.At(79, 25).glyph, Cp437Glyph(176));
  }
}

TEST(ScreenRenderer, APointerMoveSendsOnlyTheTwoChangedCells) {
  TerminalCapabilities capabilities = Terminfo("xterm-256color");
  ScreenRenderer renderer(capabilities);
  TerminalEmulator terminal(80, 25);
  DisplayState state = MenuLikeState();
  std::string out;
  renderer.Render(state, out);
  terminal.Play(out);

  DisplayState moved = state;
  // The old place becomes a blank in the box's colours and the new one takes the pointer's code
  // and colour, so exactly two cells differ from the first state.
  moved.cells.bytes[CellOffset(23, 7)] = 32;
  moved.cells.bytes[CellOffset(23, 7) + 1] = Attribute(15, 1);
  moved.cells.bytes[CellOffset(23, 8)] = 16;
  moved.cells.bytes[CellOffset(23, 8) + 1] = Attribute(12, 1);
  out.clear();
  renderer.Render(moved, out);
  terminal.Play(out);
  ExpectShows(terminal, moved);
  // The limit leaves room for two cursor moves, two colour changes, a blank and the three-byte
  // pointer, but not for redrawing a row of 80 cells.
  EXPECT_LE(out.size(), 40u) << "sent: " << testing::PrintToString(out);
  // The one glyph printed besides the blank is the pointer.
  EXPECT_NE(out.find("\u25BA"), std::string::npos);

  out.clear();
  renderer.Render(moved, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";
}

TEST(ScreenRenderer, ATerminalOfAnotherSizeIsClearedAndDrawnWhole) {
  TerminalCapabilities capabilities = Terminfo("xterm-256color");
  ScreenRenderer renderer(capabilities);
  DisplayState state = MenuLikeState();
  std::string out;
  renderer.Render(state, out);

  // The state itself does not change, so without the new size the next render would send nothing.
  // A different size makes the renderer drop what it knows of the terminal.
  renderer.SetTerminalSize(100, 30);
  TerminalEmulator terminal(100, 30);
  // The terminal is filled with x first, so that a cell the renderer fails to clear is visible.
  // The screen takes columns 1 to 80 and rows 1 to 25, which puts (81, 1) and (1, 26) just outside
  // it.
  for (int row = 1; row <= 30; ++row) terminal.Play("\x1b[" + std::to_string(row) + ";1H" + std::string(100, 'x'));
  out.clear();
  renderer.Render(state, out);
  terminal.Play(out);
  ExpectShows(terminal, state);
  EXPECT_EQ(terminal.At(81, 1).glyph, U' ') << "the cells beyond the screen are cleared";
  EXPECT_EQ(terminal.At(1, 26).glyph, U' ');

  out.clear();
  renderer.SetTerminalSize(100, 30);
  renderer.Render(state, out);
  EXPECT_EQ(out, "") << "the same size again draws nothing";
}

TEST(ScreenRenderer, PcColoursBecomeTheTerminalsColoursInPcOrder) {
  // PC colours use bit 0 for blue and bit 2 for red, terminals the reverse, so those two bits swap
  // while green and brightness stay: 1 becomes 4, 6 becomes 3, and 9 becomes 12.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColour(pc), expected[pc]) << "PC colour " << pc;

  struct Case {
    const char* terminal;
    Byte attribute;
    const char* colours;
  };
  // Yellow on blue is PC 14 on 1, terminal 11 on 4. With bright colours that is 93 and 44; on the
  // eight-colour Linux console it is bold, then 33 and 44.
  for (const Case& c : {Case{"xterm-256color", Attribute(14, 1), "\x1b[93;44m"},
                        Case{"xterm-256color", Attribute(6, 4), "\x1b[33;41m"},
                        Case{"linux", Attribute(14, 1), "\x1b[1m\x1b[33;44m"}}) {
    TerminalCapabilities capabilities = Terminfo(c.terminal);
    ScreenRenderer renderer(capabilities);
    DisplayState state;
    state.cursorVisible = false;
    // Characters, not blanks: a blank does not show a bright foreground's bold.
    for (int i = 0; i < kScreenCells; ++i) {
      state.cells.bytes[i * 2] = 'x';
      state.cells.bytes[i * 2 + 1] = c.attribute;
    }
    std::string out;
    renderer.Render(state, out);
    EXPECT_NE(out.find(c.colours), std::string::npos) << c.terminal << " " << testing::PrintToString(out);
  }
}

// With eight colours a bright foreground is bold, which a blank does not
// show: blanks in white are erased in grey (far fewer bytes), but the cell
// under a visible cursor, which the Linux console draws in the colour of
// the cell, is shown bold wherever the cursor goes.
TEST(ScreenRenderer, OnEightColoursOnlyTheBlankUnderTheCursorIsBold) {
  TerminalCapabilities capabilities = Terminfo("linux");
  ScreenRenderer renderer(capabilities);
  TerminalEmulator terminal(80, 25);
  DisplayState state;
  for (int i = 0; i < kScreenCells; ++i) state.cells.bytes[i * 2 + 1] = Attribute(15, 1);
  state.cursorVisible = false;
  std::string out;
  renderer.Render(state, out);
  terminal.Play(out);
  EXPECT_LT(out.size(), 200u) << "the blanks are erased, not written";
  EXPECT_FALSE(terminal.At(5, 5).bold);
  // The cursor goes far away and then back beside its first place. Differences checks the whole
  // screen after each move, including the cell the cursor has left.
  for (const auto& [column, row] : {std::pair{5, 5}, std::pair{30, 12}, std::pair{6, 5}}) {
    state.cursorVisible = true;
    state.cursorColumn = column;
    state.cursorRow = row;
    out.clear();
    renderer.Render(state, out);
    terminal.Play(out);
    EXPECT_TRUE(terminal.At(column, row).bold) << column << "," << row;
    // PC blue, 1, is the terminal's colour 4.
    EXPECT_EQ(terminal.At(column, row).background, 4);
    EXPECT_EQ(testkit::Differences(terminal, state, capabilities), "");
  }
}

TEST(ScreenRenderer, TheCursorIsHiddenShownAndPlacedAsTheModelSays) {
  TerminalCapabilities capabilities = Terminfo("xterm-256color");
  ScreenRenderer renderer(capabilities);
  TerminalEmulator terminal(80, 25);
  DisplayState state = MenuLikeState();
  std::string out;
  renderer.Render(state, out);
  terminal.Play(out);
  EXPECT_FALSE(terminal.CursorVisible());

  state.cursorVisible = true;
  state.cursorColumn = 30;
  state.cursorRow = 12;
  out.clear();
  renderer.Render(state, out);
  terminal.Play(out);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorColumn(), 30);
  EXPECT_EQ(terminal.CursorRow(), 12);

  // Given back: default colours, a visible cursor where the model had it.
  state.cursorVisible = false;
  out.clear();
  renderer.Render(state, out);
  // Render has just hidden the cursor in the same output, so Release must show it again although
  // the model still says hidden.
  renderer.Release(1, 15, out);
  terminal.Play(out);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorColumn(), 1);
  EXPECT_EQ(terminal.CursorRow(), 15);
  // Colours set for later output can only be seen by printing something: the x must come out in
  // the default colours, which the emulator reports as -1.
  terminal.Play("x");
  EXPECT_EQ(terminal.At(1, 15).foreground, -1);
  EXPECT_EQ(terminal.At(1, 15).background, -1);
}

TEST(Cp437Glyphs, TheScreensGlyphsAndTheWayBack) {
  struct Case {
    Byte code;
    char32_t glyph;
  };
  // Codes 0 and 32 both show a blank, while 255 is the no-break space and so stays distinct on the
  // way back.
  for (const Case& c : {Case{0, U' '}, Case{16, U'\u25BA'}, Case{32, U' '}, Case{65, U'A'}, Case{127, U'\u2302'},
                        Case{130, U'\u00E9'}, Case{176, U'\u2591'}, Case{179, U'\u2502'}, Case{180, U'\u2524'},
                        Case{186, U'\u2551'}, Case{187, U'\u2557'}, Case{188, U'\u255D'}, Case{191, U'\u2510'},
                        Case{192, U'\u2514'}, Case{195, U'\u251C'}, Case{196, U'\u2500'}, Case{200, U'\u255A'},
                        Case{201, U'\u2554'}, Case{205, U'\u2550'}, Case{217, U'\u2518'}, Case{218, U'\u250C'},
                        Case{225, U'\u00DF'}, Case{255, U'\u00A0'}})
    EXPECT_EQ(Cp437Glyph(c.code), c.glyph) << "code " << int(c.code);

  // Every code but 0 has a glyph of its own, which leads back to it.
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<Byte>(code))), code) << "code " << code;
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);  // the euro sign has no code

  std::string utf8;
  AppendUtf8(utf8, U'\u2554');
  AppendUtf8(utf8, U'\u00E9');
  AppendUtf8(utf8, U'A');
  // The three characters take three, two and one bytes. The literal is split before the A because
  // A is a hexadecimal digit and would otherwise be read as part of the escape \xA9.
  EXPECT_EQ(utf8, "\xE2\x95\x94\xC3\xA9" "A");
}

}  // namespace
}  // namespace orbilex
