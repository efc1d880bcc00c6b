#pragma once
// Keeps what the terminal shows and turns a DisplayState into the bytes that
// make the terminal show it: only the cells that differ, reached by the
// cheapest cursor moves, with a colour change only where the colour does.
// It writes nothing itself; the caller sends the bytes in one write.
#include <array>
#include <optional>
#include <string>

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

  // Appends the bytes that change what the terminal shows into the state.
  void Render(const DisplayState& state, std::string& out);
  // Appends the bytes that give the terminal back in its own colours, with
  // a visible cursor at the given cell.
  void Release(int cursorColumn, int cursorRow, std::string& out);

 private:
  void SetPen(Byte attribute, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void Draw(int column, int row, Byte code, Byte attribute, std::string& out);
  std::optional<std::string> Reprint(int row, int first, int last) const;

  const TerminalCapabilities& c_;
  CursorMotion motion_;
  GlyphTable glyphs_;
  LineDrawingSwitch lineDrawing_;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  // What the terminal shows, cell by cell, where known.
  ScreenImage shown_;
  std::array<bool, kScreenCells> known_{};
  bool cleared_ = false;
  TerminalCursor cursor_;
  // The colours in effect; nothing while the terminal's own are.
  std::optional<Byte> pen_;
  std::optional<bool> cursorVisible_;
  const DisplayState* drawing_ = nullptr;
};

}  // namespace orbilex
