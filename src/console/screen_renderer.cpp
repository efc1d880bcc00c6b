#include "console/screen_renderer.h"

#include <utility>

namespace orbilex {
namespace {

// Whether the changes tell rows that moved, within the screen.
bool RowsMoved(const ScreenChanges& changes) {
  return changes.movedCount > 0 && changes.movedTop >= 1 && changes.movedBottom <= kScreenRows &&
         changes.movedTop < changes.movedBottom;
}

}  // namespace

ScreenRenderer::ScreenRenderer(const TerminalCapabilities& capabilities, const TerminalCharset& charset)
    : kit_(capabilities, charset), c_(capabilities), shown_(capabilities) {
  Invalidate();
}

void ScreenRenderer::SetTerminalSize(int columns, int rows) {
  if (columns != kit_.columns || rows != kit_.rows) Invalidate();
  kit_.columns = columns;
  kit_.rows = rows;
}

void ScreenRenderer::Invalidate() {
  shown_ = TerminalPicture(c_);
  cleared_ = false;
  cursorVisible_ = -1;
}

std::uint32_t ScreenRenderer::RowsToCompare(const ScreenChanges& changes) const {
  if (!cleared_) return ScreenChanges::kAllRows;
  std::uint32_t rows = (changes.rows | shown_.unknownRows) & ScreenChanges::kAllRows;
  // The rows told moved are among those changed.
  if (RowsMoved(changes)) rows |= ((2u << (changes.movedBottom - 1)) - 1) & ~(RowBit(changes.movedTop) - 1);
  return rows;
}

int ScreenRenderer::BoldBlankToPrint(const DisplayState& state, std::uint32_t rows) {
  // Some terminals draw a visible cursor in the colour of the cell under
  // it, where a bold blank may have been erased plain: a bold blank there is
  // printed, once for each place the cursor comes to and each change of its
  // row.
  int printed = -1, boldCursorCell = -1;
  if (kit_.BoldBlanksLookPlain() && state.cursorVisible && cleared_) {
    const int i = CellIndex(state.cursorColumn, state.cursorRow);
    const Byte* bytes = state.cells.bytes.data();
    const bool boldBlank = (bytes[i * 2] == kBlankCode || bytes[i * 2] == 0) && (bytes[i * 2 + 1] & 0x08) != 0;
    if (boldBlank && (i != boldCursorCell_ || (rows & RowBit(state.cursorRow)) != 0)) printed = i;
    if (boldBlank) boldCursorCell = i;
  }
  boldCursorCell_ = boldCursorCell;
  return printed;
}

bool ScreenRenderer::CanClearInBlank() const {
  return (c_.colours < 8 || (c_.backColourErase && kit_.FitsScreen())) && !c_.clearScreen.empty();
}

void ScreenRenderer::Render(const DisplayState& state, std::string& out) {
  ScreenChanges all;
  all.rows = ScreenChanges::kAllRows;
  Render(state, all, out);
}

void ScreenRenderer::Render(const DisplayState& state, const ScreenChanges& changes, std::string& out) {
  if (!state.cursorVisible && cursorVisible_ != 0) {
    out += c_.cursorInvisible;
    cursorVisible_ = 0;
  }
  std::uint32_t rows = RowsToCompare(changes);
  WantedScreen wanted(state);
  wanted.printedCell = BoldBlankToPrint(state, rows);
  if (wanted.printedCell >= 0) rows |= RowBit(state.cursorRow);
  // The cursor's row too: placing the cursor may print cells of it again.
  wanted.Want(state, rows | (state.cursorVisible ? RowBit(state.cursorRow) : 0), kit_);

  Candidate best = cleared_ ? Cheapest(state, changes, rows, wanted) : DrawnAfterClearing(kit_, wanted, shown_, true);
  out += best.bytes;
  shown_ = std::move(best.picture);
  cleared_ = true;
  if (state.cursorVisible && cursorVisible_ != 1) {
    out += c_.cursorNormal;
    cursorVisible_ = 1;
  }
}

Candidate ScreenRenderer::Cheapest(const DisplayState& state, const ScreenChanges& changes, std::uint32_t rows,
                                   WantedScreen& wanted) const {
  // The plain way: the rows drawn where they stand.
  Candidate best = DrawnInPlace(kit_, wanted, shown_, rows);
  auto keep = [&best](Candidate&& candidate) {
    if (candidate.bytes.size() < best.bytes.size()) best = std::move(candidate);
  };
  // Rows that moved, moved on the terminal first, where that might be
  // cheaper at all.
  const int top = changes.movedTop, bottom = changes.movedBottom, count = changes.movedCount;
  if (RowsMoved(changes) && LeastAfterMoving(kit_, wanted, shown_, top, bottom, count) < best.bytes.size())
    if (std::optional<Candidate> moved = DrawnAfterMoving(kit_, wanted, shown_, rows, top, bottom, count))
      keep(std::move(*moved));
  // Much of the screen new: cleared in its commonest blank, then drawn.
  if (CanClearInBlank() && best.bytes.size() > static_cast<std::size_t>(kScreenCells / 4)) {
    wanted.Want(state, ScreenChanges::kAllRows & ~rows, kit_);
    keep(DrawnAfterClearing(kit_, wanted, shown_, false));
  }
  return best;
}

void ScreenRenderer::Release(int cursorColumn, int cursorRow, std::string& out) {
  shown_.lineDrawing.Select(false, out);
  kit_.motion.Append(shown_.cursor, cursorColumn, cursorRow, out);
  shown_.cursor = TerminalCursor::At(cursorColumn, cursorRow);
  out += c_.exitAttributes;
  out += c_.originalColours;
  out += c_.cursorNormal;
  shown_.pen = -1;
  cursorVisible_ = 1;
}

}  // namespace orbilex
