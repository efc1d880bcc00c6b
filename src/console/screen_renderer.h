#pragma once
// Keeps what the terminal shows and turns a DisplayState into the bytes that
// make the terminal show it: of the ways of drawing it (screen_drawing), the
// one of the fewest bytes. Where the terminal offers them and they save
// bytes, blank runs are erased (erase characters, to the end of the line,
// the whole screen in the colour in effect), runs of one character
// repeated, and rows that moved up are moved on the terminal too (a scroll
// region, or deleting and inserting lines). It writes nothing itself; the
// caller sends the bytes in one write.
#include <cstdint>
#include <string>

#include "console/colour_pen.h"  // TerminalColour, for whatever shows the same colours
#include "console/drawing_kit.h"
#include "console/screen_backend.h"
#include "console/screen_drawing.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"

namespace orbilex {

class ScreenRenderer {
 public:
  // The glyphs go out in the terminal's character set (UTF-8 unless told).
  explicit ScreenRenderer(const TerminalCapabilities& capabilities, const TerminalCharset& charset = TerminalCharset());

  // The terminal's size in cells; at least 80 columns and 25 rows whenever
  // Render is called. A change makes the next Render draw everything.
  void SetTerminalSize(int columns, int rows);
  // Forgets what the terminal shows: the next Render clears the terminal
  // and draws every cell.
  void Invalidate();

  // Appends the bytes that change what the terminal shows into the state,
  // every row compared.
  void Render(const DisplayState& state, std::string& out);
  // The same when only the changes are new since the last Render: only the
  // rows they name (and rows not known) are compared, and rows they tell
  // moved are moved on the terminal where that is cheaper.
  void Render(const DisplayState& state, const ScreenChanges& changes, std::string& out);
  // Appends the bytes that give the terminal back in its own colours, with
  // a visible cursor at the given cell.
  void Release(int cursorColumn, int cursorRow, std::string& out);

 private:
  // The rows to compare: those changed or not known, the rows told moved,
  // every row before the first clear.
  std::uint32_t RowsToCompare(const ScreenChanges& changes) const;
  // The bold blank under a visible cursor to print, -1 for none.
  int BoldBlankToPrint(const DisplayState& state, std::uint32_t rows);
  // The cheapest way of drawing on a terminal cleared before: in place,
  // after moving the rows told moved, or after clearing it.
  Candidate Cheapest(const DisplayState& state, const ScreenChanges& changes, std::uint32_t rows,
                     WantedScreen& wanted) const;
  // Whether clearing the terminal in a blank of the screen can be weighed.
  bool CanClearInBlank() const;

  DrawingKit kit_;
  const TerminalCapabilities& c_;
  TerminalPicture shown_;
  bool cleared_ = false;
  int cursorVisible_ = -1;  // -1 while not known
  // The cell under the cursor printed as a bold blank last, -1 for none.
  int boldCursorCell_ = -1;
};

}  // namespace orbilex
