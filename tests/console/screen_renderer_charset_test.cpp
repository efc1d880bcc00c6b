// The renderer on terminals that do not read UTF-8 (ISO-8859-1 here) and on
// terminals without colours, played back on the emulated terminal.
#include <gtest/gtest.h>

#include <random>

#include "console/monochrome_pen.h"
#include "console/screen_renderer.h"
#include "console/terminal_glyphs.h"
#include "support/cp437_glyphs.h"
#include "terminal_emulator.h"
#include "terminfo_entry.h"

namespace orbilex {
namespace {

using testkit::EmulatedBytes;
using testkit::EmulatedCell;
using testkit::TerminalEmulator;
using testkit::TerminfoEntry;

struct Setting {
  const char* terminal;
  const char* codeset;  // ISO-8859-1, ASCII (ANSI_X3.4-1968) or UTF-8
  bool singleByte() const { return std::string(codeset) != "UTF-8"; }
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.terminal << " in " << s.codeset; }

// A renderer and an emulated terminal of one setting, 80 by 25.
class Rendering {
 public:
  explicit Rendering(const Setting& setting)
      : setting_(setting),
        capabilities_(TerminfoEntry(setting.terminal)),
        charset_(TerminalCharset::Named(setting.codeset)),
        glyphs_(TerminalGlyphs(charset_, capabilities_)),
        renderer_(capabilities_, charset_),
        terminal_(80, 25, true, setting.singleByte() ? EmulatedBytes::Latin1 : EmulatedBytes::Utf8) {}

  // Renders the state and plays what was sent; returns it.
  std::string Show(const DisplayState& state) {
    std::string out;
    renderer_.Render(state, out);
    if (setting_.singleByte())
      for (char c : out)
        if (auto byte = static_cast<unsigned char>(c); byte >= 0x80 && byte < 0xA0)
          ADD_FAILURE() << "byte " << int(byte) << " sent";
    terminal_.Play(out);
    return out;
  }

  // Every cell shows what the terminal's glyph table says in the look that
  // the attribute has on this terminal; the cursor is where the model has it.
  void ExpectShows(const DisplayState& state) {
    int wrong = 0;
    bool colours = capabilities_.colours >= 8;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        const EmulatedCell& cell = terminal_.At(column, row);
        Byte code = state.cells.CodeAt(column, row);
        Byte attribute = state.cells.AttributeAt(column, row);
        bool same = cell.glyph == Expected(code);
        if (colours) {
          const bool underCursor = state.cursorVisible && column == state.cursorColumn && row == state.cursorRow;
          same = same && testkit::ShowsColours(cell, attribute, capabilities_.colours, underCursor);
        } else {
          MonochromeLook look = LookOf(attribute, capabilities_);
          same = same && cell.foreground == -1 && cell.background == -1 && cell.reverse == look.reverse &&
                 cell.bold == look.bold;
        }
        if (!same && ++wrong <= 5)
          ADD_FAILURE() << "cell (" << column << ", " << row << ") shows U+" << std::hex << int(cell.glyph)
                        << (cell.reverse ? " reversed" : "") << (cell.bold ? " bold" : "") << " for code "
                        << std::dec << int(code) << " in attribute " << int(attribute);
      }
    if (state.cursorVisible) {
      EXPECT_EQ(terminal_.CursorColumn(), state.cursorColumn);
      EXPECT_EQ(terminal_.CursorRow(), state.cursorRow);
    }
    EXPECT_EQ(terminal_.ScrolledLines(), 0);
  }

  TerminalEmulator& Terminal() { return terminal_; }

 private:
  // What the terminal shows for the glyph table's bytes of the code.
  char32_t Expected(Byte code) const {
    const CellGlyph& glyph = glyphs_[code];
    if (!setting_.singleByte()) return Cp437Glyph(code);
    if (glyph.lineDrawing) return TerminalEmulator::LineDrawingGlyph(glyph.bytes[0]);
    return static_cast<unsigned char>(glyph.bytes[0]);
  }

  Setting setting_;
  TerminalCapabilities capabilities_;
  TerminalCharset charset_;
  GlyphTable glyphs_;
  ScreenRenderer renderer_;
  TerminalEmulator terminal_;
};

// Every code of code page 437 on one screen: rows 2 to 9, 32 codes a row,
// among runs of text, in colours that change every few cells.
DisplayState EveryCode() {
  ImageCanvas canvas('.', Attribute(7, 0));
  for (int code = 0; code < 256; ++code) {
    int column = 5 + code % 32 * 2, row = 2 + code / 32;
    canvas.Put(column, row, static_cast<Byte>(code), code % 5 == 0 ? Attribute(15, 1) : Attribute(7, 0));
    canvas.Put(column + 1, row, static_cast<Byte>(code ^ 0x40), code % 3 == 0 ? Attribute(14, 4) : Attribute(7, 0));
  }
  canvas.SingleFrame(2, 12, 60, 20, Attribute(14, 1)).Text(4, 14, "Caf\x82 M\x81ller \x9C" "5 \xAB", Attribute(15, 1));
  canvas.ShadowedBox(30, 15, 50, 18, 3).Put(28, 16, 16, Attribute(12, 3));
  canvas.Fill(61, 25, 80, 25, 205, Attribute(11, 0));  // the last cell drawn is a line
  DisplayState state;
  state.cells = canvas.Image();
  state.cursorColumn = 40;
  state.cursorRow = 22;
  return state;
}

class RendererInOtherTerminals : public ::testing::TestWithParam<Setting> {};

TEST_P(RendererInOtherTerminals, EveryCodeTakesOneCellAndNoControlByteLeaves) {
  Rendering rendering(GetParam());
  DisplayState state = EveryCode();
  rendering.Show(state);
  rendering.ExpectShows(state);
  // The update ends in the ordinary character set.
  rendering.Terminal().Play("\x1b[25;1Hq");
  EXPECT_EQ(rendering.Terminal().At(1, 25).glyph, U'q');
}

TEST_P(RendererInOtherTerminals, WhatTheTerminalShowsFollowsTheModelThroughManyChanges) {
  Rendering rendering(GetParam());
  std::mt19937 random(1437);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Lines, shades and text side by side, so that the renderer goes in and
  // out of the line-drawing set within a row and moves the cursor across both.
  static constexpr Byte kCodes[] = {196, 179, 218, 191, 205, 186, 201, 176, 177, 219, 16, 130, 129, 156, 'a',
                                    ' ', 'q', 'x', 0, 255, 24, 227};
  static constexpr Byte kPalette[] = {0x07, 0x1F, 0x1E, 0x4F, 0x71, 0x70, 0x0C, 0x3B, 0x6E, 0x08, 0x17};
  DisplayState state = EveryCode();
  for (int frame = 0; frame < 250 && !testing::Test::HasFailure(); ++frame) {
    rendering.Show(state);
    rendering.ExpectShows(state);
    int row = pick(1, kScreenRows), column = pick(1, kScreenColumns);
    auto anyCode = [&] { return kCodes[pick(0, std::size(kCodes) - 1)]; };
    auto anyAttribute = [&] { return kPalette[pick(0, std::size(kPalette) - 1)]; };
    Byte attribute = anyAttribute();
    for (int i = pick(1, 40); i > 0 && column <= kScreenColumns; --i, ++column) {
      state.cells.bytes[CellOffset(column, row)] = pick(0, 3) == 0 ? pick(0, 255) : anyCode();
      state.cells.bytes[CellOffset(column, row) + 1] = pick(0, 4) == 0 ? anyAttribute() : attribute;
    }
    if (pick(0, 3) == 0) {
      state.cursorColumn = pick(1, kScreenColumns);
      state.cursorRow = pick(1, kScreenRows);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, RendererInOtherTerminals,
                         ::testing::Values(Setting{"xterm", "ISO-8859-1"}, Setting{"xterm-256color", "ISO-8859-1"},
                                           Setting{"vt100", "ISO-8859-1"}, Setting{"vt220", "ISO-8859-1"},
                                           Setting{"linux", "ISO-8859-1"}, Setting{"vt220", "UTF-8"},
                                           Setting{"vt100", "ANSI_X3.4-1968"}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.terminal) + "_" + info.param.codeset;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(RendererWithoutColours, PanelsShowInReverseVideoTheirBrightTextBoldAndShadowsPlain) {
  Rendering rendering({"vt220", "UTF-8"});
  ImageCanvas canvas(176, Attribute(1, 7));
  canvas.ShadowedBox(20, 5, 60, 15, 1).Text(25, 7, "1. E-Mail Addresses", Attribute(15, 1));
  canvas.Put(23, 7, 16, Attribute(12, 1)).Text(22, 10, "    ", Attribute(0, 3));
  DisplayState state;
  state.cells = canvas.Image();
  state.cursorVisible = false;
  rendering.Show(state);
  rendering.ExpectShows(state);
  struct Case {
    int column, row;
    char32_t glyph;
    bool reverse, bold;
  };
  for (const Case& c : {Case{1, 1, U'\u2591', true, false},   // the shaded background, on grey
                        Case{25, 7, U'1', true, true},        // white on blue
                        Case{23, 7, U'\u25BA', true, true},   // the pointer, light red on blue
                        Case{22, 10, U' ', true, false},      // a field, black on cyan
                        Case{19, 8, U'\u2591', false, false}, // the shadow, blue on black
                        Case{30, 9, U' ', true, true}}) {     // the panel's blanks
    const EmulatedCell& cell = rendering.Terminal().At(c.column, c.row);
    EXPECT_EQ(cell.glyph, c.glyph) << c.column << "," << c.row;
    EXPECT_EQ(cell.reverse, c.reverse) << c.column << "," << c.row;
    EXPECT_EQ(cell.bold, c.bold) << c.column << "," << c.row;
  }
}

}  // namespace
}  // namespace orbilex
