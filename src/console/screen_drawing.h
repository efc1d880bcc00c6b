#pragma once
// The ways of drawing the screen, each a value weighed against the others
// before any is sent: from what the terminal shows, the bytes that bring it
// to the wanted screen, and what it shows after them. Only the cells that
// differ are drawn, reached by the cheapest cursor moves, blank runs erased
// and runs of one character repeated where that saves bytes; every way
// ends in the terminal's ordinary character set, so that whatever comes
// next (a clear, a reset, the shell's prompt) finds it there.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/cursor_motion.h"
#include "console/drawing_kit.h"
#include "console/screen_backend.h"
#include "console/terminal_glyphs.h"

namespace orbilex {

// What the terminal shows, and the modes its next bytes meet. As made, it
// knows nothing.
struct TerminalPicture {
  // The capabilities live as long as the picture and its copies.
  explicit TerminalPicture(const TerminalCapabilities& capabilities) : lineDrawing(capabilities) {
    cells.fill(kUnknownCell);
  }

  std::array<TerminalCell, kScreenCells> cells;
  std::uint32_t unknownRows = ScreenChanges::kAllRows;  // rows with a cell not known
  TerminalCursor cursor;
  int pen = -1;  // the attribute in effect; -1 while the terminal's own colours are
  LineDrawingSwitch lineDrawing;
};

// The screen one render brings the terminal to.
struct WantedScreen {
  // The cursor as the state shows it; no cells filled in yet.
  explicit WantedScreen(const DisplayState& state)
      : cursorVisible(state.cursorVisible), cursorColumn(state.cursorColumn), cursorRow(state.cursorRow) {}

  // Fills in the cells of the rows, as the terminal will show them.
  void Want(const DisplayState& state, std::uint32_t rows, const DrawingKit& kit);
  // Whether the printed cell lies in the row from the first to the last
  // column (counted from 0).
  bool Prints(int row, int first, int last) const;
  // The blank most of the cells from the first to the last index show.
  TerminalCell CommonestBlank(int first, int last) const;

  // Only the rows filled in are read.
  std::array<TerminalCell, kScreenCells> cells{};
  bool cursorVisible;
  int cursorColumn, cursorRow;
  // The cell every way prints, whatever the terminal shows there (a bold
  // blank under the cursor); -1 for none.
  int printedCell = -1;
};

// One way of drawing: its bytes and what the terminal shows after them.
struct Candidate {
  std::string bytes;
  TerminalPicture picture;
};

// The rows drawn where they stand.
Candidate DrawnInPlace(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown,
                       std::uint32_t rows);
// The rows top to bottom moved up by count rows on the terminal first (a
// scroll region with index, or deleting and inserting lines, whichever is
// shorter), then the rows drawn; nothing when the terminal cannot move them.
std::optional<Candidate> DrawnAfterMoving(const DrawingKit& kit, const WantedScreen& wanted,
                                          const TerminalPicture& shown, std::uint32_t rows, int top, int bottom,
                                          int count);
// The least bytes that way can take: a cursor address and a scroll, and a
// byte for each cell that still differs after the move and is not a blank
// an erase leaves.
std::size_t LeastAfterMoving(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown, int top,
                             int bottom, int count);
// The whole terminal cleared, then every row drawn (every row of the
// wanted screen filled in). Where the terminal is as large as the screen
// and an erase can make it, it is cleared in the wanted screen's commonest
// blank; otherwise in its own colours, which the cells beyond a larger
// screen keep. The first clear of a terminal whose attributes are not
// known resets them first.
Candidate DrawnAfterClearing(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown,
                             bool firstClear);

}  // namespace orbilex
