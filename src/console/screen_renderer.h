#pragma once
// Keeps what the terminal shows and turns a DisplayState into the bytes that
// make the terminal show it: only the cells that differ, reached by the
// cheapest cursor moves, with a colour change only where the colour does.
// Where the terminal offers them and they save bytes, blank runs are erased
// (erase characters, to the end of the line, the whole screen in the colour
// in effect), runs of one character repeated, and rows that moved up are
// moved on the terminal too (a scroll region, or deleting and inserting
// lines). It writes nothing itself; the caller sends the bytes in one write.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cursor_motion.h"
#include "console/screen_backend.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"
#include "console/terminal_glyphs.h"

namespace orbilex {

// The terminal colour (ANSI order, 0 to 15) that shows a PC colour.
int TerminalColour(int pcColour);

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

  // A cell as the terminal shows it: the code in the low byte, the
  // attribute in the high one.
  using Cell = std::uint16_t;

 private:
  // What the terminal shows; copied to weigh one way of drawing against
  // another.
  struct Picture {
    std::array<Cell, kScreenCells> cells{};
    std::uint32_t unknownRows = 0;  // rows with a cell not known
    TerminalCursor cursor;
    int pen = -1;  // the attribute in effect; -1 while the terminal's own colours are
  };
  class RowReprint;

  void Draw(const DisplayState& state, std::uint32_t rows, std::string& out);
  void DrawRow(int row, std::string& out);
  void DrawCells(int row, Cell* shown, const Cell* wanted, bool lastCellApart, std::string& out);
  void ClearScreen(std::string& out);
  bool MoveRows(int top, int bottom, int count, std::string& out);
  // Bytes that moving the rows and drawing them takes at the least.
  std::size_t MovedLeast(int top, int bottom, int count) const;
  void PlaceCursor(const DisplayState& state, std::string& out);

  void WantRows(const DisplayState& state, std::uint32_t rows);
  // Whether the terminal is as large as the screen: nothing lies beyond it
  // that erasing in a colour could paint.
  bool FitsScreen() const;
  Cell Look(Byte code, Byte attribute) const;
  // Whether an erase leaves out the bold of a bright foreground (which a
  // blank does not show).
  bool BoldBlanksLookPlain() const;
  static bool Holds(int row, int first, int last, int cell);
  // What an erase in the pen leaves in a cell, or kUnknownCell.
  Cell Erased(int pen) const;
  // The pen to erase in so that the blank cells look like this cell; -1 when
  // no erase can.
  int ErasePen(Cell wanted) const;
  // The bytes that make the attribute the pen (appended unless out is
  // null), their number returned; the pen itself stays.
  int PenBytes(int attribute, std::string* out) const;
  int PenCost(int attribute) const;
  void SetPen(int attribute, std::string& out);
  const std::string& EraseChars(int count) const;
  void MoveTo(int column, int row, std::string& out);
  void PrintRun(int column, int row, int count, bool repeat, std::string& out);
  int MoveCost(int fromColumn, int toColumn, int row) const;
  std::string_view RepeatSuffix(int count) const;

  const TerminalCapabilities& c_;
  CursorMotion motion_;
  GlyphTable glyphs_;
  LineDrawingSwitch lineDrawing_;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  Picture shown_;
  bool cleared_ = false;
  int cursorVisible_ = -1;  // -1 while not known
  // The cell under the cursor printed as a bold blank last, -1 for none.
  int boldCursorCell_ = -1;
  // The cell every way of drawing in this Render prints, -1 for none.
  int printedCell_ = -1;
  // The cells wanted in this Render, as the terminal would show them, and
  // the attributes to print them in.
  std::array<Cell, kScreenCells> wanted_{};
  // The colours, the erase of n characters and the repeat of a character
  // n times in all (the character 'x').
  ExpansionCache foregrounds_, backgrounds_, eraseChars_, repeatChar_;
  bool canRepeat_ = false;
};

}  // namespace orbilex
