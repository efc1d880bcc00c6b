#include "console/screen_drawing.h"

#include <algorithm>

namespace orbilex {
namespace {

// n times the one-row capability, or the one for n rows where that is
// shorter or the only one.
std::string Times(const std::string& one, const std::string& many, int n) {
  std::string bytes = many.empty() ? std::string() : Expand(many, n);
  if (!one.empty() && (bytes.empty() || one.size() * n <= bytes.size())) {
    bytes.clear();
    for (int i = 0; i < n; ++i) bytes += one;
  }
  return bytes;
}

// One row as it is being drawn: the cells the terminal shows and those
// wanted, counted from 0.
struct RowInDrawing {
  RowInDrawing(int row, TerminalCell* shown, const TerminalCell* wanted, bool lastCellApart)
      : row(row), shown(shown), wanted(wanted), lastCellApart(lastCellApart) {
    while (lastDiffering >= 0 && shown[lastDiffering] == wanted[lastDiffering]) --lastDiffering;
    const TerminalCell last = wanted[kScreenColumns - 1];
    if (IsBlank(last))
      for (blankTail = kScreenColumns - 1; blankTail > 0 && wanted[blankTail - 1] == last;) --blankTail;
  }

  int row;
  TerminalCell* shown;
  const TerminalCell* wanted;
  // Printing the last column leaves the cursor in doubt: that cell is
  // printed on its own.
  bool lastCellApart;
  // The last cell that differs (-1 for none), and where the row's last run
  // of one blank begins (kScreenColumns for none).
  int lastDiffering = kScreenColumns - 1;
  int blankTail = kScreenColumns;
};

// Bytes that move rows, and where they leave the cursor.
struct RowMove {
  std::string bytes;
  TerminalCursor after;
};

// A run of one wanted cell from a cell on: up to its last cell that
// differs, and the next cell after it that differs, if any.
struct Run {
  int end;
  int count;
  int next;
  bool more;
};

// Draws one way into a candidate of its own, from what the terminal shows.
class Drawer {
 public:
  Drawer(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown)
      : kit_(kit), c_(kit.capabilities), wanted_(wanted), shown_(shown) {}

  void DrawRows(std::uint32_t rows);
  void Clear(bool firstClear);
  bool MoveRows(int top, int bottom, int count);
  // The way drawn, ended in the ordinary character set.
  Candidate Done() && {
    shown_.lineDrawing.Select(false, bytes_);
    return {std::move(bytes_), std::move(shown_)};
  }

 private:
  class RowReprint;

  void DrawRow(int row);
  void DrawCells(const RowInDrawing& r);
  // Whether the rest of the row, from the cell on, was erased to the end
  // of the line: where it is one blank and that is cheaper than printing.
  bool ClearedToLineEnd(const RowInDrawing& r, int at);
  Run RunAt(const RowInDrawing& r, int at) const;
  // Whether the run was erased, where that is cheaper than printing it.
  bool ErasedRun(const RowInDrawing& r, int at, const Run& run);
  // Prints the run, or its first cell; the cells printed returned.
  int PrintedRun(const RowInDrawing& r, int at, const Run& run);
  void PrintRun(int column, int row, int count, bool repeat);
  int PenCost(int attribute) const { return kit_.pen.Change(shown_.pen, attribute, nullptr); }
  void SetPen(int attribute);
  void MoveTo(int column, int row);
  int MoveCost(int fromColumn, int toColumn, int row) const;
  RowMove Scrolled(int top, int bottom, int count, bool wholeTerminal) const;
  RowMove DeletedAndInserted(int top, int bottom, int count) const;
  void MovePicture(int top, int bottom, int count);

  const DrawingKit& kit_;
  const TerminalCapabilities& c_;
  const WantedScreen& wanted_;
  std::string bytes_;
  TerminalPicture shown_;
};

// Prints again cells of one row that the terminal shows as wanted, in the
// colours in effect.
class Drawer::RowReprint final : public Reprint {
 public:
  RowReprint(const Drawer& drawer, int row) : d_(drawer), row_(row) {}
  int Cost(int first, int last) const override {
    const TerminalPicture& shown = d_.shown_;
    int cost = 0;
    for (int column = first; column < last; ++column) {
      const int i = CellIndex(column, row_);
      const TerminalCell cell = shown.cells[i];
      if (cell == kUnknownCell || cell != d_.wanted_.cells[i]) return -1;
      if (AttributeOf(cell) != shown.pen) return -1;
      const CellGlyph& glyph = d_.kit_.glyphs[CodeOf(cell)];
      if (!shown.lineDrawing.Shows(glyph.lineDrawing)) return -1;
      cost += static_cast<int>(glyph.bytes.size());
    }
    return cost;
  }
  void Append(int first, int last, std::string& out) const override {
    for (int column = first; column < last; ++column)
      out += d_.kit_.glyphs[CodeOf(d_.shown_.cells[CellIndex(column, row_)])].bytes;
  }

 private:
  const Drawer& d_;
  int row_;
};

void Drawer::SetPen(int attribute) {
  if (attribute < 0) return;
  // A reset of the attributes may leave the line-drawing set, too.
  if (kit_.pen.Change(shown_.pen, attribute, &bytes_) > 0) shown_.lineDrawing.AttributesSent();
  shown_.pen = attribute & 0x7F;
}

void Drawer::MoveTo(int column, int row) {
  const RowReprint reprint(*this, row);
  kit_.motion.Append(shown_.cursor, column, row, bytes_, &reprint);
  shown_.cursor = TerminalCursor::At(column, row);
}

int Drawer::MoveCost(int fromColumn, int toColumn, int row) const {
  const RowReprint reprint(*this, row);
  return kit_.motion.Cost(TerminalCursor::At(fromColumn, row), toColumn, row, &reprint);
}

// Prints count cells from the column on, all the same wanted cell when there
// are more than one, in the pen in effect, with the cursor already there.
void Drawer::PrintRun(int column, int row, int count, bool repeat) {
  const int last = column + count - 1;
  const TerminalCell cell = wanted_.cells[CellIndex(column, row)];
  const CellGlyph& glyph = kit_.glyphs[CodeOf(cell)];
  const bool lastColumn = last == kit_.columns;
  if (lastColumn && row == kit_.rows && c_.autoMargins && !c_.newlineGlitch) {
    // Writing the bottom-right cell would scroll this terminal, unless its
    // wrapping is switched off for the one character.
    if (!c_.exitAutoMargins.empty() && !c_.enterAutoMargins.empty()) {
      bytes_ += c_.exitAutoMargins;
      shown_.lineDrawing.Select(glyph.lineDrawing, bytes_);
      bytes_ += glyph.bytes + c_.enterAutoMargins;
    }
    shown_.cursor = TerminalCursor{TerminalCursor::Known::Nothing};
  } else {
    shown_.lineDrawing.Select(glyph.lineDrawing, bytes_);
    bytes_ += glyph.bytes;
    if (repeat && count > 1) bytes_ += kit_.RepeatSuffix(count);
    if (!lastColumn)
      shown_.cursor = TerminalCursor::At(last + 1, row);
    else if (!c_.autoMargins)
      shown_.cursor = TerminalCursor::At(last, row);
    else if (c_.newlineGlitch)
      shown_.cursor = TerminalCursor{TerminalCursor::Known::Row, last, row};
    else
      shown_.cursor = TerminalCursor::At(1, row + 1);
  }
  for (int i = CellIndex(column, row); i <= CellIndex(last, row); ++i) shown_.cells[i] = cell;
}

void Drawer::DrawRows(std::uint32_t rows) {
  if (wanted_.printedCell >= 0) shown_.cells[wanted_.printedCell] = kUnknownCell;
  // A row drawn holds no cell left unknown, every such cell differing, but
  // for a bottom-right cell that cannot be written.
  shown_.unknownRows &= ~rows;
  for (int row = 1; row <= kScreenRows; ++row)
    if ((rows & RowBit(row)) != 0) DrawRow(row);
  if (wanted_.cursorVisible) MoveTo(wanted_.cursorColumn, wanted_.cursorRow);
}

void Drawer::DrawRow(int row) {
  TerminalCell* shown = &shown_.cells[CellIndex(1, row)];
  const TerminalCell* wanted = &wanted_.cells[CellIndex(1, row)];
  // Where printing the last column leaves the cursor in doubt, a run is
  // printed up to the cell before it and that one on its own; where that
  // cell cannot be written at all, it is left as it is, and not known.
  const bool lastCellApart = row == kit_.rows && kit_.columns == kScreenColumns && c_.autoMargins && !c_.newlineGlitch;
  const bool lastCellLeft = lastCellApart && (c_.exitAutoMargins.empty() || c_.enterAutoMargins.empty());
  if (lastCellLeft) shown[kScreenColumns - 1] = wanted[kScreenColumns - 1];
  DrawCells(RowInDrawing(row, shown, wanted, lastCellApart));
  if (lastCellLeft) {
    shown[kScreenColumns - 1] = kUnknownCell;
    shown_.unknownRows |= RowBit(row);
  }
}

void Drawer::DrawCells(const RowInDrawing& r) {
  for (int at = 0; at <= r.lastDiffering;) {
    if (r.shown[at] == r.wanted[at]) {
      ++at;
      continue;
    }
    if (ClearedToLineEnd(r, at)) return;
    const Run run = RunAt(r, at);
    at += ErasedRun(r, at, run) ? run.count : PrintedRun(r, at, run);
  }
}

bool Drawer::ClearedToLineEnd(const RowInDrawing& r, int at) {
  if (c_.clearToLineEnd.empty() || kit_.columns != kScreenColumns || at < r.blankTail ||
      wanted_.Prints(r.row, at, kScreenColumns - 1))
    return false;
  const TerminalCell cell = r.wanted[at];
  const int pen = kit_.ErasePen(cell, shown_.pen);
  if (pen == kNoPen ||
      PenCost(pen) + static_cast<int>(c_.clearToLineEnd.size()) > PenCost(AttributeOf(cell)) + r.lastDiffering - at + 1)
    return false;
  MoveTo(at + 1, r.row);
  SetPen(pen);
  bytes_ += c_.clearToLineEnd;
  std::fill(r.shown + at, r.shown + kScreenColumns, kit_.Erased(pen));
  return true;
}

Run Drawer::RunAt(const RowInDrawing& r, int at) const {
  const TerminalCell cell = r.wanted[at];
  int runEnd = at;
  while (runEnd + 1 < kScreenColumns && r.wanted[runEnd + 1] == cell) ++runEnd;
  int end = std::min(runEnd, r.lastDiffering);
  while (r.shown[end] == r.wanted[end]) --end;
  int next = end + 1;
  while (next <= r.lastDiffering && r.shown[next] == r.wanted[next]) ++next;
  return {end, end - at + 1, next, next <= r.lastDiffering};
}

bool Drawer::ErasedRun(const RowInDrawing& r, int at, const Run& run) {
  if (run.count < 2 || c_.eraseChars.empty() || wanted_.Prints(r.row, at, run.end)) return false;
  const TerminalCell cell = r.wanted[at];
  const int pen = kit_.ErasePen(cell, shown_.pen);
  if (pen == kNoPen) return false;
  const std::string& erase = kit_.EraseChars(run.count);
  const int column = at + 1;
  // The erase leaves the cursor where it is; printing moves it on.
  const int erased =
      PenCost(pen) + static_cast<int>(erase.size()) + (run.more ? MoveCost(column, run.next + 1, r.row) : 0);
  const int printed =
      PenCost(AttributeOf(cell)) + run.count + (run.more ? MoveCost(run.end + 2, run.next + 1, r.row) : 0);
  if (erased >= printed) return false;
  MoveTo(column, r.row);
  SetPen(pen);
  bytes_ += erase;
  std::fill(r.shown + at, r.shown + run.end + 1, kit_.Erased(pen));
  return true;
}

int Drawer::PrintedRun(const RowInDrawing& r, int at, const Run& run) {
  const TerminalCell cell = r.wanted[at];
  int repeated = run.count;
  if (r.lastCellApart && run.end == kScreenColumns - 1) --repeated;
  // Only a plain character is repeated: some terminals that can repeat
  // one (tmux, for one) repeat none of more than one byte.
  const bool oneByte = kit_.glyphs[CodeOf(cell)].bytes.size() == 1;
  const bool repeat = kit_.CanRepeat() && oneByte && repeated >= 2 &&
                      1 + static_cast<int>(kit_.RepeatSuffix(repeated).size()) < repeated;
  const int count = repeat ? repeated : 1;
  MoveTo(at + 1, r.row);
  SetPen(AttributeOf(cell));
  PrintRun(at + 1, r.row, count, repeat);
  return count;
}

void Drawer::Clear(bool firstClear) {
  const int pen = kit_.FitsScreen() ? kit_.ErasePen(wanted_.CommonestBlank(0, kScreenCells - 1), shown_.pen) : kNoPen;
  if (firstClear || pen == kNoPen) {
    bytes_ += c_.exitAttributes;
    shown_.pen = -1;
    shown_.lineDrawing.AttributesSent();
  }
  if (pen != kNoPen) SetPen(pen);
  bytes_ += c_.clearScreen;
  const TerminalCell blank = c_.clearScreen.empty() ? kUnknownCell : kit_.Erased(shown_.pen);
  shown_.cells.fill(blank);
  shown_.unknownRows = blank == kUnknownCell ? ScreenChanges::kAllRows : 0;
  shown_.cursor = c_.clearScreen.empty() ? TerminalCursor{} : TerminalCursor::At(1, 1);
}

bool Drawer::MoveRows(int top, int bottom, int count) {
  const int height = bottom - top + 1;
  if (count <= 0 || count >= height || kit_.columns != kScreenColumns || bottom > kit_.rows) return false;
  const bool wholeTerminal = top == 1 && bottom == kit_.rows;
  const bool canScroll =
      (!c_.scrollForward.empty() || !c_.parmScrollForward.empty()) && (wholeTerminal || !c_.scrollRegion.empty());
  // Deleting and inserting rows moves the rows below the screen too.
  const bool canDelete = (!c_.deleteLine.empty() || !c_.parmDeleteLine.empty()) &&
                         (!c_.insertLine.empty() || !c_.parmInsertLine.empty()) && kit_.rows == kScreenRows;
  if (!canScroll && !canDelete) return false;

  // The rows that come in blank take the blank most of them want.
  const TerminalCell blank =
      wanted_.CommonestBlank(CellIndex(1, bottom - count + 1), CellIndex(kScreenColumns, bottom));
  const int pen = kit_.IncomingPen(blank, shown_.pen);
  if (pen != kNoPen) SetPen(pen);

  std::optional<RowMove> scrolled, deleted;
  if (canScroll) scrolled = Scrolled(top, bottom, count, wholeTerminal);
  if (canDelete) deleted = DeletedAndInserted(top, bottom, count);
  const RowMove& move =
      scrolled && (!deleted || scrolled->bytes.size() <= deleted->bytes.size()) ? *scrolled : *deleted;
  bytes_ += move.bytes;
  shown_.cursor = move.after;
  MovePicture(top, bottom, count);
  return true;
}

// The rows scrolled up in a scroll region of them (none where they are the
// whole terminal).
RowMove Drawer::Scrolled(int top, int bottom, int count, bool wholeTerminal) const {
  RowMove move;
  TerminalCursor cursor = shown_.cursor;
  if (!wholeTerminal) {
    move.bytes += Expand(c_.scrollRegion, top - 1, bottom - 1);
    cursor = TerminalCursor{};
  }
  kit_.motion.Append(cursor, 1, bottom, move.bytes);
  move.bytes += Times(c_.scrollForward, c_.parmScrollForward, count);
  if (!wholeTerminal) move.bytes += Expand(c_.scrollRegion, 0, kit_.rows - 1);
  move.after = wholeTerminal ? TerminalCursor::At(1, bottom) : TerminalCursor{};
  return move;
}

// Deleting rows at the top pulls up everything below, inserting as many
// above the region's end pushes what lies below it back.
RowMove Drawer::DeletedAndInserted(int top, int bottom, int count) const {
  RowMove move;
  kit_.motion.Append(shown_.cursor, 1, top, move.bytes);
  move.bytes += Times(c_.deleteLine, c_.parmDeleteLine, count);
  kit_.motion.Append(TerminalCursor{TerminalCursor::Known::Row, 1, top}, 1, bottom - count + 1, move.bytes);
  move.bytes += Times(c_.insertLine, c_.parmInsertLine, count);
  move.after = TerminalCursor{TerminalCursor::Known::Row, 1, bottom - count + 1};
  return move;
}

// The cells of the picture moved as the terminal moved them, the rows that
// came in as an erase in the pen leaves them.
void Drawer::MovePicture(int top, int bottom, int count) {
  std::copy(shown_.cells.begin() + CellIndex(1, top + count), shown_.cells.begin() + CellIndex(1, bottom + 1),
            shown_.cells.begin() + CellIndex(1, top));
  const TerminalCell blank = kit_.Erased(shown_.pen);
  std::fill(shown_.cells.begin() + CellIndex(1, bottom - count + 1), shown_.cells.begin() + CellIndex(1, bottom + 1),
            blank);
  // Which rows hold a cell not known, moved with them.
  std::uint32_t unknown = shown_.unknownRows;
  for (int row = top; row <= bottom; ++row) {
    const int from = row + count;
    const bool fromUnknown = from <= bottom ? (shown_.unknownRows & RowBit(from)) != 0 : blank == kUnknownCell;
    unknown = fromUnknown ? unknown | RowBit(row) : unknown & ~RowBit(row);
  }
  shown_.unknownRows = unknown;
}

}  // namespace

void WantedScreen::Want(const DisplayState& state, std::uint32_t rows, const DrawingKit& kit) {
  const Byte* bytes = state.cells.bytes.data();
  for (int row = 1; row <= kScreenRows; ++row) {
    if ((rows & RowBit(row)) == 0) continue;
    for (int i = CellIndex(1, row); i <= CellIndex(kScreenColumns, row); ++i)
      cells[i] = kit.Look(bytes[i * 2], bytes[i * 2 + 1]);
  }
}

bool WantedScreen::Prints(int row, int first, int last) const {
  return printedCell >= CellIndex(first + 1, row) && printedCell <= CellIndex(last + 1, row);
}

TerminalCell WantedScreen::CommonestBlank(int first, int last) const {
  std::array<int, 128> counts{};
  for (int i = first; i <= last; ++i)
    if (IsBlank(cells[i])) ++counts[AttributeOf(cells[i]) & 0x7F];
  return BlankIn(static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin()));
}

Candidate DrawnInPlace(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown,
                       std::uint32_t rows) {
  Drawer drawer(kit, wanted, shown);
  drawer.DrawRows(rows);
  return std::move(drawer).Done();
}

std::optional<Candidate> DrawnAfterMoving(const DrawingKit& kit, const WantedScreen& wanted,
                                          const TerminalPicture& shown, std::uint32_t rows, int top, int bottom,
                                          int count) {
  Drawer drawer(kit, wanted, shown);
  if (!drawer.MoveRows(top, bottom, count)) return std::nullopt;
  drawer.DrawRows(rows);
  return std::move(drawer).Done();
}

std::size_t LeastAfterMoving(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown, int top,
                             int bottom, int count) {
  // At least a cursor address and a scroll.
  std::size_t least = 4;
  const bool blanksErased = kit.capabilities.colours < 8 || kit.capabilities.backColourErase;
  auto mustPrint = [blanksErased](TerminalCell cell) { return !blanksErased || !IsBlank(cell); };
  for (int row = top; row <= bottom; ++row) {
    const TerminalCell* want = &wanted.cells[CellIndex(1, row)];
    // A row that comes in blank: each cell but the blanks must be printed.
    const TerminalCell* from = row + count > bottom ? nullptr : &shown.cells[CellIndex(1, row + count)];
    for (int i = 0; i < kScreenColumns; ++i)
      if ((from == nullptr || from[i] != want[i]) && mustPrint(want[i])) ++least;
  }
  return least;
}

Candidate DrawnAfterClearing(const DrawingKit& kit, const WantedScreen& wanted, const TerminalPicture& shown,
                             bool firstClear) {
  Drawer drawer(kit, wanted, shown);
  drawer.Clear(firstClear);
  drawer.DrawRows(ScreenChanges::kAllRows);
  return std::move(drawer).Done();
}

}  // namespace orbilex
