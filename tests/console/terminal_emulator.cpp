/*
 * Plays terminal output onto a grid of cells and compares the result with the text screen's model.
 * Play sorts the bytes into characters, controls and escape sequences, keeping an unfinished
 * sequence or UTF-8 character for its next call. Csi carries out control sequences, Sgr sets the
 * pen, and Print stores a glyph with the pen's colours and moves the cursor. They share a
 * zero-based cursor, a scroll region and a pending wrap, while At and Differences count from one.
 * Output that a renderer should not send, such as an unknown control sequence, fails the running
 * test on the spot.
 */
#include "terminal_emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/cp437_glyphs.h"

namespace orbilex::testkit {
namespace {

// An empty parameter counts as 0, and the result has at least one number, so callers may read the
// first unchecked: "" gives {0} and ";5" gives {0, 5}.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  std::string current;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
      current.clear();
    } else if (c >= '0' && c <= '9') {
      current += c;
    }
  }
  numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
  return numbers;
}

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows, bool delayedWrap, bool backColourErase,
                                   EmulatedBytes bytes)
    : columns_(columns),
      rows_(rows),
      delayedWrap_(delayedWrap),
      backColourErase_(backColourErase),
      bytes_(bytes),
      cells_(columns * rows),
      regionBottom_(rows - 1) {}

// Column and row start at 1: with 80 columns, (1, 2) is cell 80.
const EmulatedCell& TerminalEmulator::At(int column, int row) const {
  return cells_[(row - 1) * columns_ + (column - 1)];
}

// Terminals number red 1 and blue 4, the PC the other way round. Terminal colour 3 with bold gives
// 6 + 8 = 14; colour 11 gives 14 too, with or without bold. The default colour stays -1.
int TerminalEmulator::PcColour(int terminalColour, bool bright) {
  static constexpr int kPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (terminalColour < 0) return -1;
  return kPcOrder[terminalColour & 7] + ((terminalColour & 8) != 0 || bright ? 8 : 0);
}

char32_t TerminalEmulator::LineDrawingGlyph(char character) {
  static constexpr char32_t kVt100[] = {  // from '_' to '~'
      U' ',      U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0', U'\u00B1',
      U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C', U'\u23BA', U'\u23BB',
      U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534', U'\u252C', U'\u2502', U'\u2264',
      U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
  // The arrows and the solid block lie outside the table's range. Within it, 'q' is entry 18, the
  // horizontal line U+2500.
  switch (character) {
    case '+': return U'\u2192';
    case ',': return U'\u2190';
    case '-': return U'\u2191';
    case '.': return U'\u2193';
    case '0': return U'\u2588';
    default:
      if (character >= '_' && character <= '~') return kVt100[character - '_'];
      return static_cast<char32_t>(static_cast<unsigned char>(character));
  }
}

// With back colour erase, cleared cells take the pen's colours, so an erase can paint a coloured
// area; without it they fall back to the defaults.
EmulatedCell TerminalEmulator::Blank() const {
  if (!backColourErase_) return EmulatedCell{};
  return EmulatedCell{U' ', pen_.foreground, pen_.background, false};
}

// Moves rows from..to, both included and counted from 0, up for a positive count and down for a
// negative one. With 2, 5 and 1, rows 3 to 5 move to 2 to 4 and row 5 is blanked. The count is cut
// to the height, so a larger one just clears the rows.
void TerminalEmulator::ScrollRows(int from, int to, int count) {
  ++rowMoves_;
  auto row = [this](int r) { return cells_.begin() + r * columns_; };
  if (count > 0) {
    count = std::min(count, to - from + 1);
    std::copy(row(from + count), row(to + 1), row(from));
    std::fill(row(to + 1 - count), row(to + 1), Blank());
  } else if (count < 0) {
    count = std::min(-count, to - from + 1);
    // Source and target overlap with the target further on, so the copy has to run from the end.
    std::copy_backward(row(from), row(to + 1 - count), row(to + 1));
    std::fill(row(from), row(from + count), Blank());
  }
}

void TerminalEmulator::LineFeed() {
  // Only the region's bottom row scrolls. A cursor below the region moves down as far as the last
  // row and stops there.
  if (row_ == regionBottom_) {
    ScrollRows(regionTop_, regionBottom_, 1);
    if (regionTop_ == 0 && regionBottom_ == rows_ - 1) ++scrolled_;
    return;
  }
  if (row_ + 1 < rows_) ++row_;
}

void TerminalEmulator::Print(char32_t glyph) {
  // A wrap held back by the last column happens now, before the next glyph: of 81 characters on an
  // 80-column row, the last lands at the start of the next row.
  if (wrapPending_) {
    column_ = 0;
    // Tested before LineFeed, which could itself move the cursor onto the last row and make a
    // harmless wrap count.
    if (row_ == rows_ - 1) ++printScrolls_;
    LineFeed();
    wrapPending_ = false;
  }
  lastPrinted_ = glyph;
  EmulatedCell cell = pen_;
  cell.glyph = glyph;
  cells_[row_ * columns_ + column_] = cell;
  if (column_ + 1 < columns_) {
    ++column_;
  } else if (!autoWrap_) {
    // stays in the last column
  } else if (delayedWrap_) {
    wrapPending_ = true;
  } else {
    // Without delayed wrap the cursor leaves at once, so filling the bottom right cell already
    // scrolls.
    column_ = 0;
    if (row_ == rows_ - 1) ++printScrolls_;
    LineFeed();
  }
}

void TerminalEmulator::Sgr(std::string_view parameters) {
  // Parameters apply from left to right, so "0;1;34" resets the pen and then sets bold and blue.
  // An empty list reads as 0, a reset.
  for (int n : Numbers(parameters)) {
    if (n == 0) {
      pen_ = EmulatedCell{};
    } else if (n == 10) {
      // the primary font: nothing to show
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n >= 30 && n <= 37) {
      pen_.foreground = n - 30;
    } else if (n >= 90 && n <= 97) {
      // Bright colours are kept as 8 to 15, whose bit 8 PcColour reads: 94 becomes 12, the PC's 9.
      pen_.foreground = n - 90 + 8;
    } else if (n >= 40 && n <= 47) {
      pen_.background = n - 40;
    } else if (n == 39) {
      pen_.foreground = -1;
    } else if (n == 49) {
      pen_.background = -1;
    } else {
      ADD_FAILURE() << "unexpected colour parameter " << n;
    }
  }
}

void TerminalEmulator::Csi(std::string_view parameters, char final) {
  if (!parameters.empty() && parameters[0] == '?') {
    if (parameters == "?25" && final == 'l') cursorVisible_ = false;
    if (parameters == "?25" && final == 'h') cursorVisible_ = true;
    if (parameters == "?7") autoWrap_ = final == 'h';
    return;  // other private modes change nothing on the screen
  }
  std::vector<int> n = Numbers(parameters);
  // A count left out or given as 0 means 1.
  int count = std::max(n[0], 1);
  // Terminals disagree on where a relative step from the delayed-wrap
  // position leads, so a renderer must never take one.
  if (wrapPending_ && (final == 'A' || final == 'B' || final == 'C' || final == 'D'))
    ADD_FAILURE() << "relative cursor step from the delayed-wrap position";
  switch (final) {
    case 'H':
      // Row comes first, both from 1: "5;10" sets row_ 4 and column_ 9. Positions beyond the
      // screen stop at its edge.
      row_ = std::clamp(std::max(n[0], 1) - 1, 0, rows_ - 1);
      column_ = std::clamp((n.size() > 1 ? std::max(n[1], 1) : 1) - 1, 0, columns_ - 1);
      break;
    case 'G':
      column_ = std::clamp(count - 1, 0, columns_ - 1);
      break;
    case 'd':
      row_ = std::clamp(count - 1, 0, rows_ - 1);
      break;
    case 'A':
      row_ = std::max(row_ - count, 0);
      break;
    case 'B':
      row_ = std::min(row_ + count, rows_ - 1);
      break;
    case 'C':
      column_ = std::min(column_ + count, columns_ - 1);
      break;
    case 'D':
      column_ = std::max(column_ - count, 0);
      break;
    case 'J':
      if (n[0] == 2 || n[0] == 0) {
        // 2 clears the whole screen, 0 from the cursor to the end; the cursor stays put.
        int from = n[0] == 2 ? 0 : row_ * columns_ + column_;
        std::fill(cells_.begin() + from, cells_.end(), Blank());
      } else {
        ADD_FAILURE() << "unexpected erase of the screen " << n[0];
      }
      break;
    case 'K': {
      auto line = cells_.begin() + row_ * columns_;
      // 0 clears from the cursor to the end of the line, 1 from the start up to and including the
      // cursor's cell.
      if (n[0] == 0) std::fill(line + column_, line + columns_, Blank());
      else if (n[0] == 1) std::fill(line, line + column_ + 1, Blank());
      else std::fill(line, line + columns_, Blank());
      break;
    }
    case 'X': {
      auto line = cells_.begin() + row_ * columns_;
      std::fill(line + column_, line + std::min(columns_, column_ + count), Blank());
      break;
    }
    case 'b': {
      if (lastPrinted_ == 0) ADD_FAILURE() << "a repeat with no character printed before it";
      // Goes through Print, so repeated characters wrap and count as scrolls just as if they had
      // been sent.
      for (int i = 0; i < count; ++i) Print(lastPrinted_);
      return;  // the wrap stays pending as printing leaves it
    }
    case 'r': {
      const int top = std::max(n[0], 1) - 1;
      const int bottom = (n.size() > 1 && n[1] > 0 ? n[1] : rows_) - 1;
      // A region needs two rows at least and must fit the screen, or the old one stays. The cursor
      // goes home either way.
      if (top < bottom && bottom < rows_) {
        regionTop_ = top;
        regionBottom_ = bottom;
      }
      row_ = column_ = 0;
      break;
    }
    case 'S':
      ScrollRows(regionTop_, regionBottom_, count);
      break;
    case 'T':
      ScrollRows(regionTop_, regionBottom_, -count);
      break;
    case 'M':
    case 'L':
      // Lines are deleted or inserted from the cursor's row to the region's bottom; outside the
      // region nothing moves.
      if (row_ >= regionTop_ && row_ <= regionBottom_) ScrollRows(row_, regionBottom_, final == 'M' ? count : -count);
      column_ = 0;  // where terminals leave the cursor's column differs: it is lost
      break;
    case 't':
      break;  // window operations change nothing on the screen
    case 'm':
      Sgr(parameters);
      break;
    case 'h':
    case 'l':
      break;  // modes that change nothing on the screen
    default:
      ADD_FAILURE() << "unexpected control sequence ending in " << final;
  }
  // Private modes and the repeat return earlier, so they keep a pending wrap.
  wrapPending_ = false;
}

void TerminalEmulator::Play(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // An open sequence takes each byte first, before any test for UTF-8 or controls.
    if (!sequence_.empty()) {
      sequence_ += c;
      if (sequence_.size() == 2 && c != '[') {
        if (c == '(' || c == ')') continue;  // a character set for G0 or G1 follows
        if (c == 'M') {  // reverse index: one row up
          if (wrapPending_) ADD_FAILURE() << "reverse index from the delayed-wrap position";
          if (row_ == regionTop_ && row_ > 0) ScrollRows(regionTop_, regionBottom_, -1);
          else if (row_ > 0) --row_;
          else ADD_FAILURE() << "reverse index on the top row would scroll";
        }
        if (c == 'E') {  // next line
          column_ = 0;
          LineFeed();
          wrapPending_ = false;
        }
        sequence_.clear();
        continue;
      }
      if (sequence_.size() == 3 && (sequence_[1] == '(' || sequence_[1] == ')')) {
        // Index 0 is G0, chosen by '(', and 1 is G1, chosen by ')'. A '0' selects line drawing,
        // any other character ordinary text.
        lineDrawingSet_[sequence_[1] == ')'] = c == '0';
        sequence_.clear();
        continue;
      }
      // The size test is needed because '[' itself lies in the range of final bytes.
      if (sequence_.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
        // Drops the escape, the bracket and the final byte: six bytes ending in "1;5H" leave
        // "1;5".
        std::string parameters = sequence_.substr(2, sequence_.size() - 3);
        sequence_.clear();
        Csi(parameters, c);
      }
      continue;
    }
    if (bytes_ == EmulatedBytes::Latin1 && byte >= 0x80) {
      // 128 to 159 are control codes there: 144 starts a device control
      // string that swallows everything up to a 156.
      if (byte < 0xA0)
        ADD_FAILURE() << "8-bit control byte " << int(byte) << " in ISO-8859-1";
      else
        Print(byte);
      continue;
    }
    if (!utf8_.empty() || byte >= 0x80) {
      utf8_ += c;
      auto lead = static_cast<unsigned char>(utf8_[0]);
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (utf8_.size() < length) continue;
      // The mask keeps the lead byte's payload, four bits for a length of 3. E2 94 80 gives 2,
      // then 0x94, then 0x2500.
      char32_t glyph = lead & (0xFF >> (length + 1));
      for (std::size_t i = 1; i < length; ++i) glyph = (glyph << 6) | (utf8_[i] & 0x3F);
      utf8_.clear();
      Print(glyph);
      continue;
    }
    switch (byte) {
      case 0x1B:
        sequence_ = c;
        break;
      case '\r':
        column_ = 0;
        wrapPending_ = false;
        break;
      case '\n':
        if (wrapPending_) ADD_FAILURE() << "line feed from the delayed-wrap position";
        // The column is kept: a line feed alone does not return to the left edge.
        LineFeed();
        break;
      case '\b':
        if (wrapPending_) ADD_FAILURE() << "backspace from the delayed-wrap position";
        if (column_ > 0) --column_;
        wrapPending_ = false;
        break;
      case '\a':
        ++bells_;
        break;
      case 0x0E:
        // Shift out makes G1 the set for plain characters, and shift in returns to G0.
        shiftedOut_ = true;
        break;
      case 0x0F:
        shiftedOut_ = false;
        break;
      default:
        if (byte < 0x20)
          ADD_FAILURE() << "unexpected control byte " << int(byte);
        else
          Print(lineDrawingSet_[shiftedOut_] ? LineDrawingGlyph(c) : byte);
    }
  }
}

bool ShowsColours(const EmulatedCell& cell, Byte attribute, int terminalColours, bool underCursor) {
  // With fewer than 16 colours brightness comes from bold, which a blank cell does not show unless
  // the cursor stands on it. There only the three colour bits are compared.
  const bool boldShows = terminalColours >= 16 || cell.glyph != U' ' || underCursor;
  const int foreground = boldShows ? 0x0F : 0x07;
  // Attribute 0x1E is 14 on 1: terminal foreground 3 with bold on background 4 matches it. The
  // attribute's top bit is not compared.
  return (TerminalEmulator::PcColour(cell.foreground, cell.bold) & foreground) == (attribute & foreground) &&
         TerminalEmulator::PcColour(cell.background, false) == ((attribute >> 4) & 0x07);
}

// Returns an empty string when terminal and model agree. The first three differing cells are
// described, the rest only counted.
std::string Differences(const TerminalEmulator& terminal, const DisplayState& model,
                        const TerminalCapabilities& capabilities) {
  const bool colours = capabilities.colours >= 8;
  const bool hiddenCursor = !capabilities.cursorInvisible.empty();
  // The last cell can be filled without scrolling if the terminal does not wrap, delays the wrap
  // or can switch it off; otherwise it is left out of the comparison.
  const bool bottomRight = !capabilities.autoMargins || capabilities.newlineGlitch ||
                           (!capabilities.exitAutoMargins.empty() && !capabilities.enterAutoMargins.empty());
  std::string found;
  int count = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (column == kScreenColumns && row == kScreenRows && !bottomRight) continue;
      const EmulatedCell& cell = terminal.At(column, row);
      const Byte code = model.cells.CodeAt(column, row);
      const Byte attribute = model.cells.AttributeAt(column, row);
      bool same = cell.glyph == Cp437Glyph(code);
      const bool underCursor = model.cursorVisible && column == model.cursorColumn && row == model.cursorRow;
      if (colours) same = same && ShowsColours(cell, attribute, capabilities.colours, underCursor);
      if (!same && ++count <= 3)
        found += "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") shows U+" +
                 std::to_string(static_cast<unsigned>(cell.glyph)) + " in " + std::to_string(cell.foreground) + "/" +
                 std::to_string(cell.background) + (cell.bold ? " bold" : "") + " instead of code " +
                 std::to_string(code) + " in attribute " + std::to_string(attribute) + "; ";
    }
  if (count > 3) found += std::to_string(count) + " cells in all; ";
  if (hiddenCursor && terminal.CursorVisible() != model.cursorVisible) found += "the cursor's visibility differs; ";
  // A hidden cursor (or one the terminal cannot hide) may stand anywhere.
  if (model.cursorVisible &&
      (terminal.CursorColumn() != model.cursorColumn || terminal.CursorRow() != model.cursorRow))
    found += "the cursor is at (" + std::to_string(terminal.CursorColumn()) + ", " +
             std::to_string(terminal.CursorRow()) + "), not (" + std::to_string(model.cursorColumn) + ", " +
             std::to_string(model.cursorRow) + "); ";
  // This looks at a running count, so a scroll during an earlier Play is reported even if the
  // cells agree again.
  if (terminal.PrintScrolls() != 0) found += "printing scrolled the terminal; ";
  return found;
}

}  // namespace orbilex::testkit
