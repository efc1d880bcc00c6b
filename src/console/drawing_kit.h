#pragma once
// What every way of drawing the screen draws with: the terminal's
// capabilities and size, its cursor motion, glyphs and pen, its erases and
// repeats, and how it shows a cell. The cells are kept as the terminal
// shows them.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colour_pen.h"
#include "console/cursor_motion.h"
#include "console/screen_image.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_charset.h"
#include "console/terminal_glyphs.h"

namespace orbilex {

// A cell as the terminal shows it: the code in the low byte, the attribute
// in the high one.
using TerminalCell = std::uint16_t;
// A cell whose content the terminal's last change left unclear.
inline constexpr TerminalCell kUnknownCell = 0xFFFF;
inline constexpr Byte kBlankCode = 32;
// The pen of an erase that none can make.
inline constexpr int kNoPen = -2;

constexpr int CellIndex(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
constexpr std::uint32_t RowBit(int row) { return 1u << (row - 1); }
constexpr Byte CodeOf(TerminalCell cell) { return static_cast<Byte>(cell & 0xFF); }
constexpr int AttributeOf(TerminalCell cell) { return cell >> 8; }
constexpr bool IsBlank(TerminalCell cell) { return CodeOf(cell) == kBlankCode; }
constexpr TerminalCell BlankIn(int attribute) { return static_cast<TerminalCell>(kBlankCode | attribute << 8); }

struct DrawingKit {
  // The capabilities live as long as the kit.
  DrawingKit(const TerminalCapabilities& capabilities, const TerminalCharset& charset);

  // The cell as the terminal shows it: code 0 as a blank, and without
  // colours each attribute as the one that stands for its look.
  TerminalCell Look(Byte code, Byte attribute) const;
  // Whether the terminal is as large as the screen: nothing lies beyond it
  // that erasing in a colour could paint.
  bool FitsScreen() const { return columns == kScreenColumns && rows == kScreenRows; }
  // Whether an erase leaves out the bold of a bright foreground (which a
  // blank does not show).
  bool BoldBlanksLookPlain() const;
  // What an erase in the pen leaves in a cell, or kUnknownCell.
  TerminalCell Erased(int pen) const;
  // The pen to erase in, from the pen in effect, so that the blank cells
  // look like this cell; kNoPen when no erase can.
  int ErasePen(TerminalCell wanted, int penInEffect) const;
  // The pen the rows a move brings in blank are erased in: the one of
  // their commonest blank, or without colours the plain look.
  int IncomingPen(TerminalCell commonestBlank, int penInEffect) const;

  const std::string& EraseChars(int count) const { return eraseChars_.Get(count, count); }
  // Whether a character of one byte can be repeated: printed itself, then
  // a sequence of its own repeats it.
  bool CanRepeat() const { return canRepeat_; }
  // That sequence, for count of the character in all.
  std::string_view RepeatSuffix(int count) const {
    return std::string_view(repeatChar_.Get(count, 'x', count)).substr(1);
  }

  const TerminalCapabilities& capabilities;
  CursorMotion motion;
  GlyphTable glyphs;
  ColourPen pen;
  // The terminal's size in cells.
  int columns = kScreenColumns;
  int rows = kScreenRows;

 private:
  ExpansionCache eraseChars_, repeatChar_;
  bool canRepeat_ = false;
};

}  // namespace orbilex
