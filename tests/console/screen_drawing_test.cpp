// Each way of drawing on its own, played on an emulated terminal: it must
// bring the terminal to the wanted screen, and the picture it tells must be
// one the next drawing can start from.
#include "console/screen_drawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/drawing_kit.h"
#include "terminal_emulator.h"
#include "terminfo_entry.h"

namespace orbilex {
namespace {

using testkit::EmulatedBytes;
using testkit::TerminalEmulator;
using testkit::TerminfoEntry;

// A list in a framed window: the entries (no two alike) of the rows from 4
// on, starting with the first one.
DisplayState ListScreen(int first) {
  ImageCanvas canvas(32, Attribute(7, 1));
  canvas.Fill(10, 3, 70, 22, 32, Attribute(15, 1)).SingleFrame(10, 3, 70, 22, Attribute(14, 1));
  for (int row = 4; row <= 21; ++row) {
    const int entry = first + row;
    const std::string word(1 + entry * 7 % 30, static_cast<char>('a' + entry % 26));
    canvas.Text(12 + entry % 5, row, "Entry " + std::to_string(entry) + " " + word, Attribute(15, 1));
  }
  canvas.Text(2, 24, "Esc leaves", Attribute(0, 7));
  DisplayState state;
  state.cells = canvas.Image();
  state.cursorColumn = 30;
  state.cursorRow = 21;
  return state;
}

struct Setting {
  const char* terminal;
  const char* codeset;
  int columns, rows;
};

void PrintTo(const Setting& s, std::ostream* out) {
  *out << s.terminal << " in " << s.codeset << " " << s.columns << "x" << s.rows;
}

class WaysOfDrawing : public ::testing::TestWithParam<Setting> {
 protected:
  WaysOfDrawing()
      : capabilities_(TerminfoEntry(GetParam().terminal)),
        kit_(capabilities_, TerminalCharset::Named(GetParam().codeset)) {
    kit_.columns = GetParam().columns;
    kit_.rows = GetParam().rows;
  }

  TerminalEmulator Emulator() const {
    const bool utf8 = std::string(GetParam().codeset) == "UTF-8";
    return TerminalEmulator(GetParam().columns, GetParam().rows, capabilities_.newlineGlitch,
                            capabilities_.backColourErase, utf8 ? EmulatedBytes::Utf8 : EmulatedBytes::Latin1);
  }
  WantedScreen Wanted(const DisplayState& state) const {
    WantedScreen wanted(state);
    wanted.Want(state, ScreenChanges::kAllRows, kit_);
    return wanted;
  }

  // The terminal shows the state after the candidate; the picture holds
  // the wanted cells wherever it knows one, and the cursor where it is.
  void ExpectShows(const TerminalEmulator& terminal, const Candidate& candidate, const DisplayState& state,
                   const char* way) const {
    EXPECT_EQ(testkit::Differences(terminal, state, capabilities_), "") << way;
    const WantedScreen wanted = Wanted(state);
    int wrong = 0;
    for (int i = 0; i < kScreenCells; ++i)
      if (candidate.picture.cells[i] != kUnknownCell && candidate.picture.cells[i] != wanted.cells[i] && ++wrong <= 3)
        ADD_FAILURE() << way << ": the picture's cell " << i << " is not the one drawn";
    const TerminalCursor& cursor = candidate.picture.cursor;
    if (cursor.known != TerminalCursor::Known::Nothing) {
      EXPECT_EQ(cursor.row, terminal.CursorRow()) << way;
    }
    if (cursor.known == TerminalCursor::Known::Both) {
      EXPECT_EQ(cursor.column, terminal.CursorColumn()) << way;
    }
  }

  TerminalCapabilities capabilities_;
  DrawingKit kit_;
};

TEST_P(WaysOfDrawing, EachBringsTheTerminalToTheScreenAndTellsAPictureToGoOnFrom) {
  const DisplayState before = ListScreen(0);
  TerminalEmulator terminal = Emulator();
  const Candidate first = DrawnAfterClearing(kit_, Wanted(before), TerminalPicture(capabilities_), true);
  terminal.Play(first.bytes);
  ExpectShows(terminal, first, before, "the first clear");

  // The list scrolls by three entries.
  const DisplayState after = ListScreen(3);
  const WantedScreen wanted = Wanted(after);
  const std::optional<Candidate> moved =
      DrawnAfterMoving(kit_, wanted, first.picture, ScreenChanges::kAllRows, 4, 21, 3);
  // Only rows across the whole width of the terminal are moved.
  ASSERT_EQ(moved.has_value(), GetParam().columns == kScreenColumns);
  const Candidate inPlace = DrawnInPlace(kit_, wanted, first.picture, ScreenChanges::kAllRows);
  if (moved) {
    EXPECT_LE(LeastAfterMoving(kit_, wanted, first.picture, 4, 21, 3), moved->bytes.size());
    EXPECT_LT(moved->bytes.size(), inPlace.bytes.size()) << "the rows moved, not drawn again";
  }

  struct Way {
    const char* name;
    std::optional<Candidate> candidate;
  };
  for (const Way& way : {Way{"in place", inPlace},
                         Way{"after moving", moved},
                         Way{"after clearing", DrawnAfterClearing(kit_, wanted, first.picture, false)}}) {
    if (!way.candidate) continue;
    TerminalEmulator shown = terminal;
    shown.Play(way.candidate->bytes);
    ExpectShows(shown, *way.candidate, after, way.name);

    // One word more in another colour, and the cursor elsewhere: drawn from
    // the picture the way told, with its pen, cursor and character set.
    DisplayState next = after;
    for (int column = 40; column <= 44; ++column) {
      next.cells.bytes[CellOffset(column, 12)] = "more\xC4"[column - 40];
      next.cells.bytes[CellOffset(column, 12) + 1] = Attribute(14, 4);
    }
    next.cursorColumn = 5;
    next.cursorRow = 2;
    const Candidate then = DrawnInPlace(kit_, Wanted(next), way.candidate->picture, RowBit(12));
    shown.Play(then.bytes);
    ExpectShows(shown, then, next, way.name);
    // Every way ends in the ordinary character set.
    shown.Play("\x1b[1;1Hq");
    EXPECT_EQ(shown.At(1, 1).glyph, U'q') << way.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, WaysOfDrawing,
                         ::testing::Values(Setting{"xterm-256color", "UTF-8", 80, 25},
                                           Setting{"xterm-256color", "UTF-8", 100, 30},
                                           Setting{"tmux-256color", "UTF-8", 80, 25},
                                           Setting{"linux", "UTF-8", 80, 25}, Setting{"vt100", "ISO-8859-1", 80, 25},
                                           Setting{"ansi", "UTF-8", 80, 25}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.terminal) + "_" + info.param.codeset + "_" +
                                              std::to_string(info.param.columns);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace orbilex
