#include "console/screen_renderer.h"

#include <algorithm>

#include "console/monochrome_pen.h"

namespace orbilex {
namespace {

// PC colours run blue, green, cyan, red; the terminal's run red, green, yellow, blue.
constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell whose content the terminal's last change left unclear.
constexpr ScreenRenderer::Cell kUnknownCell = 0xFFFF;
constexpr ScreenRenderer::Cell kBlank = 32;
// No pen can do it.
constexpr int kNoPen = -2;
// Without colours, each attribute stands for its look: the plain one, and
// reverse video and bold, as the terminal has them.
constexpr int kPlainLook = 0x07;
constexpr int LookAttribute(MonochromeLook look) { return (look.reverse ? 0x70 : kPlainLook) | (look.bold ? 0x08 : 0); }

constexpr int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
constexpr std::uint32_t RowBit(int row) { return 1u << (row - 1); }
constexpr bool IsBlank(ScreenRenderer::Cell cell) { return (cell & 0xFF) == kBlank; }
constexpr Byte CodeOf(ScreenRenderer::Cell cell) { return static_cast<Byte>(cell & 0xFF); }
constexpr int AttributeOf(ScreenRenderer::Cell cell) { return cell >> 8; }

// "ESC [ 3 4 m" and "ESC [ 4 4 m" become "ESC [ 3 4 ; 4 4 m".
bool IsPlainSgr(const std::string& s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  return true;
}

// The bytes of two colour changes, joined into one sequence where both are
// plain; their length when out is null.
int Colours(const std::string& first, const std::string& second, std::string* out) {
  const bool joined = !first.empty() && !second.empty() && IsPlainSgr(first) && IsPlainSgr(second);
  if (out != nullptr) {
    if (joined) {
      out->append(first, 0, first.size() - 1);
      out->push_back(';');
      out->append(second, 2, std::string::npos);
    } else {
      *out += first;
      *out += second;
    }
  }
  return static_cast<int>(first.size() + second.size()) - (joined ? 2 : 0);
}

}  // namespace

int TerminalColour(int pcColour) { return kTerminalOrder[pcColour & 7] + (pcColour & 8); }

// Prints again cells of one row that the terminal shows as wanted, in the
// colours in effect.
class ScreenRenderer::RowReprint final : public Reprint {
 public:
  RowReprint(const ScreenRenderer& renderer, int row) : r_(renderer), row_(row) {}
  int Cost(int first, int last) const override {
    int cost = 0;
    for (int column = first; column < last; ++column) {
      const int i = Index(column, row_);
      const Cell cell = r_.shown_.cells[i];
      if (cell == kUnknownCell || cell != r_.wanted_[i]) return -1;
      if (AttributeOf(cell) != r_.shown_.pen) return -1;
      if (!r_.lineDrawing_.Shows(r_.glyphs_[CodeOf(cell)].lineDrawing)) return -1;
      cost += static_cast<int>(r_.glyphs_[CodeOf(cell)].bytes.size());
    }
    return cost;
  }
  void Append(int first, int last, std::string& out) const override {
    for (int column = first; column < last; ++column)
      out += r_.glyphs_[CodeOf(r_.shown_.cells[Index(column, row_)])].bytes;
  }

 private:
  const ScreenRenderer& r_;
  int row_;
};

ScreenRenderer::ScreenRenderer(const TerminalCapabilities& capabilities, const TerminalCharset& charset)
    : c_(capabilities),
      motion_(capabilities),
      glyphs_(TerminalGlyphs(charset, capabilities)),
      lineDrawing_(capabilities),
      foregrounds_(capabilities.setForeground, 16),
      backgrounds_(capabilities.setBackground, 16),
      eraseChars_(capabilities.eraseChars, kScreenColumns + 1),
      repeatChar_(capabilities.repeatChar, kScreenColumns + 1) {
  // The repeat is used only where it prints the character itself first and
  // the repetition after it, as a sequence of its own.
  const std::string probe = Expand(c_.repeatChar, 'x', 2);
  canRepeat_ = probe.size() > 1 && probe[0] == 'x' && probe[1] == '\x1b';
  Invalidate();
}

void ScreenRenderer::SetTerminalSize(int columns, int rows) {
  if (columns != columns_ || rows != rows_) Invalidate();
  columns_ = columns;
  rows_ = rows;
}

void ScreenRenderer::Invalidate() {
  shown_.cells.fill(kUnknownCell);
  shown_.unknownRows = ScreenChanges::kAllRows;
  shown_.cursor = TerminalCursor{};
  shown_.pen = -1;
  cleared_ = false;
  cursorVisible_ = -1;
  lineDrawing_.Invalidate();
}

bool ScreenRenderer::BoldBlanksLookPlain() const { return c_.colours >= 8 && c_.colours < 16 && c_.backColourErase; }

bool ScreenRenderer::FitsScreen() const { return columns_ == kScreenColumns && rows_ == kScreenRows; }

ScreenRenderer::Cell ScreenRenderer::Look(Byte code, Byte attribute) const {
  // Code 0 shows as a blank; without colours the attributes of one look
  // look alike.
  const Cell shownCode = code == 0 ? kBlank : code;
  const Cell shownAttribute = c_.colours >= 8 ? (attribute & 0x7F) : LookAttribute(LookOf(attribute, c_));
  return static_cast<Cell>(shownCode | shownAttribute << 8);
}

ScreenRenderer::Cell ScreenRenderer::Erased(int pen) const {
  // Without colours an erase leaves plain blanks, and is made in the plain
  // look (ErasePen).
  if (c_.colours < 8) return static_cast<Cell>(kBlank | kPlainLook << 8);
  if (!c_.backColourErase || pen < 0) return kUnknownCell;  // the terminal's own colours
  // With eight colours the bright foregrounds are bold, which an erase
  // leaves out, and which a blank does not show: an erased blank is as
  // good as a bold one (but under a visible cursor: Render).
  return static_cast<Cell>(kBlank | pen << 8);
}

int ScreenRenderer::ErasePen(Cell wanted) const {
  if (!IsBlank(wanted)) return kNoPen;
  if (c_.colours < 8) return wanted == Erased(kPlainLook) ? kPlainLook : kNoPen;
  if (Erased(shown_.pen) == wanted) return shown_.pen;
  if (Erased(AttributeOf(wanted)) == wanted) return AttributeOf(wanted);
  return kNoPen;
}

int ScreenRenderer::PenBytes(int attribute, std::string* out) const {
  if (attribute < 0) return 0;
  attribute &= 0x7F;
  const int pen = shown_.pen;
  if (pen == attribute) return 0;
  if (c_.colours < 8) {
    // No colours: reverse video and bold where the terminal has them.
    const std::string look = ChangeLook(c_, pen < 0 ? std::nullopt : std::optional<Byte>(static_cast<Byte>(pen)),
                                        static_cast<Byte>(attribute));
    if (out != nullptr) *out += look;
    return static_cast<int>(look.size());
  }
  static const std::string kNone;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  bool newForeground = pen < 0 || (pen & 0x0F) != foreground;
  bool newBackground = pen < 0 || ((pen >> 4) & 0x07) != background;
  int cost = 0;
  int colour = TerminalColour(foreground);
  if (c_.colours < 16) {
    // Eight colours: the bright foregrounds are the bold ones, and only a
    // reset of every attribute ends bold.
    const bool bright = foreground >= 8;
    const bool wasBright = pen >= 0 && (pen & 0x08) != 0;
    if (wasBright && !bright) {
      cost += static_cast<int>(c_.exitAttributes.size());
      if (out != nullptr) *out += c_.exitAttributes;
      newForeground = newBackground = true;
    }
    if (bright && !wasBright) {
      cost += static_cast<int>(c_.enterBold.size());
      if (out != nullptr) *out += c_.enterBold;
    }
    colour &= 7;
  }
  return cost + Colours(newForeground ? foregrounds_.Get(colour, colour) : kNone,
                        newBackground ? backgrounds_.Get(TerminalColour(background), TerminalColour(background)) : kNone,
                        out);
}

int ScreenRenderer::PenCost(int attribute) const { return PenBytes(attribute, nullptr); }

void ScreenRenderer::SetPen(int attribute, std::string& out) {
  if (attribute < 0) return;
  // A reset of the attributes may leave the line-drawing set, too.
  if (PenBytes(attribute, &out) > 0) lineDrawing_.AttributesSent();
  shown_.pen = attribute & 0x7F;
}

const std::string& ScreenRenderer::EraseChars(int count) const { return eraseChars_.Get(count, count); }

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
  const RowReprint reprint(*this, row);
  motion_.Append(shown_.cursor, column, row, out, &reprint);
  shown_.cursor = TerminalCursor::At(column, row);
}

int ScreenRenderer::MoveCost(int fromColumn, int toColumn, int row) const {
  const RowReprint reprint(*this, row);
  return motion_.Cost(TerminalCursor::At(fromColumn, row), toColumn, row, &reprint);
}

std::string_view ScreenRenderer::RepeatSuffix(int count) const {
  return std::string_view(repeatChar_.Get(count, 'x', count)).substr(1);
}

// Prints count cells from the column on, all the same wanted cell when there
// are more than one, in the pen in effect, with the cursor already there.
void ScreenRenderer::PrintRun(int column, int row, int count, bool repeat, std::string& out) {
  const int last = column + count - 1;
  const Cell cell = wanted_[Index(column, row)];
  const bool lastColumn = last == columns_;
  if (lastColumn && row == rows_ && c_.autoMargins && !c_.newlineGlitch) {
    // Writing the bottom-right cell would scroll this terminal, unless its
    // wrapping is switched off for the one character.
    if (!c_.exitAutoMargins.empty() && !c_.enterAutoMargins.empty()) {
      out += c_.exitAutoMargins;
      lineDrawing_.Select(glyphs_[CodeOf(cell)].lineDrawing, out);
      out += glyphs_[CodeOf(cell)].bytes + c_.enterAutoMargins;
    }
    shown_.cursor = TerminalCursor{TerminalCursor::Known::Nothing};
  } else {
    lineDrawing_.Select(glyphs_[CodeOf(cell)].lineDrawing, out);
    out += glyphs_[CodeOf(cell)].bytes;
    if (repeat && count > 1) out += RepeatSuffix(count);
    if (!lastColumn)
      shown_.cursor = TerminalCursor::At(last + 1, row);
    else if (!c_.autoMargins)
      shown_.cursor = TerminalCursor::At(last, row);
    else if (c_.newlineGlitch)
      shown_.cursor = TerminalCursor{TerminalCursor::Known::Row, last, row};
    else
      shown_.cursor = TerminalCursor::At(1, row + 1);
  }
  for (int i = Index(column, row); i <= Index(last, row); ++i) shown_.cells[i] = cell;
}

void ScreenRenderer::DrawRow(int row, std::string& out) {
  Cell* shown = &shown_.cells[Index(1, row)];
  const Cell* wanted = &wanted_[Index(1, row)];
  // Where printing the last column leaves the cursor in doubt, a run is
  // printed up to the cell before it and that one on its own; where that
  // cell cannot be written at all, it is left as it is, and not known.
  const bool lastCellApart = row == rows_ && columns_ == kScreenColumns && c_.autoMargins && !c_.newlineGlitch;
  const bool lastCellLeft = lastCellApart && (c_.exitAutoMargins.empty() || c_.enterAutoMargins.empty());
  if (lastCellLeft) shown[kScreenColumns - 1] = wanted[kScreenColumns - 1];
  DrawCells(row, shown, wanted, lastCellApart, out);
  if (lastCellLeft) {
    shown[kScreenColumns - 1] = kUnknownCell;
    shown_.unknownRows |= RowBit(row);
  }
}

// Whether the cell of that index lies in the row from the first to the last
// column (counted from 0).
bool ScreenRenderer::Holds(int row, int first, int last, int cell) {
  return cell >= Index(first + 1, row) && cell <= Index(last + 1, row);
}

void ScreenRenderer::DrawCells(int row, Cell* shown, const Cell* wanted, bool lastCellApart, std::string& out) {
  int lastDiffering = kScreenColumns - 1;
  while (lastDiffering >= 0 && shown[lastDiffering] == wanted[lastDiffering]) --lastDiffering;
  if (lastDiffering < 0) return;
  // Where the row's last run of one blank begins.
  int blankTail = kScreenColumns;
  if (IsBlank(wanted[kScreenColumns - 1]))
    for (blankTail = kScreenColumns - 1; blankTail > 0 && wanted[blankTail - 1] == wanted[kScreenColumns - 1];)
      --blankTail;
  const bool canClearLine = !c_.clearToLineEnd.empty() && columns_ == kScreenColumns;
  const bool canEraseChars = !c_.eraseChars.empty();

  for (int at = 0; at <= lastDiffering;) {
    if (shown[at] == wanted[at]) {
      ++at;
      continue;
    }
    const int column = at + 1;
    const Cell cell = wanted[at];
    const int printPen = AttributeOf(cell);
    // The rest of the row is one blank: erased to the end of the line.
    if (canClearLine && at >= blankTail && !Holds(row, at, kScreenColumns - 1, printedCell_)) {
      const int pen = ErasePen(cell);
      if (pen != kNoPen &&
          PenCost(pen) + static_cast<int>(c_.clearToLineEnd.size()) <= PenCost(printPen) + lastDiffering - at + 1) {
        MoveTo(column, row, out);
        SetPen(pen, out);
        out += c_.clearToLineEnd;
        std::fill(shown + at, shown + kScreenColumns, Erased(pen));
        return;
      }
    }
    // The run of this one cell, up to the last cell in it that differs.
    int runEnd = at;
    while (runEnd + 1 < kScreenColumns && wanted[runEnd + 1] == cell) ++runEnd;
    int end = std::min(runEnd, lastDiffering);
    while (shown[end] == wanted[end]) --end;
    const int count = end - at + 1;
    int next = end + 1;
    while (next <= lastDiffering && shown[next] == wanted[next]) ++next;
    const bool more = next <= lastDiffering;
    if (count >= 2 && canEraseChars && !Holds(row, at, end, printedCell_)) {
      const int pen = ErasePen(cell);
      if (pen != kNoPen) {
        const std::string& erase = EraseChars(count);
        MoveTo(column, row, out);
        // The erase leaves the cursor where it is; printing moves it on.
        const int erased = PenCost(pen) + static_cast<int>(erase.size()) + (more ? MoveCost(column, next + 1, row) : 0);
        const int printed = PenCost(printPen) + count + (more ? MoveCost(end + 2, next + 1, row) : 0);
        if (erased < printed) {
          SetPen(pen, out);
          out += erase;
          std::fill(shown + at, shown + end + 1, Erased(pen));
          at = end + 1;
          continue;
        }
      }
    }
    int repeated = count;
    if (lastCellApart && end == kScreenColumns - 1) --repeated;
    // Only a plain character is repeated: some terminals that can repeat
    // one (tmux, for one) repeat none of more than one byte.
    const int glyph = static_cast<int>(glyphs_[CodeOf(cell)].bytes.size());
    if (canRepeat_ && glyph == 1 && repeated >= 2 && 1 + static_cast<int>(RepeatSuffix(repeated).size()) < repeated) {
      MoveTo(column, row, out);
      SetPen(printPen, out);
      PrintRun(column, row, repeated, true, out);
      at += repeated;
      continue;
    }
    MoveTo(column, row, out);
    SetPen(printPen, out);
    PrintRun(column, row, 1, false, out);
    ++at;
  }
}

// Clears the whole terminal in the blank most of the wanted screen shows,
// where the terminal is as large as the screen; a larger one is cleared in
// its own colours, which the cells beyond the screen keep.
void ScreenRenderer::ClearScreen(std::string& out) {
  std::array<int, 128> counts{};
  for (Cell cell : wanted_)
    if (IsBlank(cell)) ++counts[AttributeOf(cell) & 0x7F];
  const int most = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  int pen = FitsScreen() ? ErasePen(static_cast<Cell>(kBlank | most << 8)) : kNoPen;
  if (!cleared_ || pen == kNoPen) {
    out += c_.exitAttributes;
    shown_.pen = -1;
    lineDrawing_.AttributesSent();
  }
  if (pen != kNoPen) SetPen(pen, out);
  out += c_.clearScreen;
  const Cell blank = c_.clearScreen.empty() ? kUnknownCell : Erased(shown_.pen);
  shown_.cells.fill(blank);
  shown_.unknownRows = blank == kUnknownCell ? ScreenChanges::kAllRows : 0;
  shown_.cursor = c_.clearScreen.empty() ? TerminalCursor{} : TerminalCursor::At(1, 1);
  cleared_ = true;
}

// Moves the rows top to bottom up by count rows on the terminal, as the
// model's rows moved. False when the terminal cannot.
bool ScreenRenderer::MoveRows(int top, int bottom, int count, std::string& out) {
  const int height = bottom - top + 1;
  if (count <= 0 || count >= height || columns_ != kScreenColumns || bottom > rows_) return false;
  const bool wholeTerminal = top == 1 && bottom == rows_;
  const bool canScroll = (!c_.scrollForward.empty() || !c_.parmScrollForward.empty()) &&
                         (wholeTerminal || !c_.scrollRegion.empty());
  // Deleting and inserting rows moves the rows below the screen too.
  const bool canDelete = (!c_.deleteLine.empty() || !c_.parmDeleteLine.empty()) &&
                         (!c_.insertLine.empty() || !c_.parmInsertLine.empty()) && rows_ == kScreenRows;
  if (!canScroll && !canDelete) return false;

  // The rows that come in blank take the blank most of them want.
  std::array<int, 128> counts{};
  for (int i = Index(1, bottom - count + 1); i <= Index(kScreenColumns, bottom); ++i)
    if (IsBlank(wanted_[i])) ++counts[AttributeOf(wanted_[i]) & 0x7F];
  const int most = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  int pen = ErasePen(static_cast<Cell>(kBlank | most << 8));
  // Without colours the rows come in plain whatever they want.
  if (pen == kNoPen && c_.colours < 8) pen = kPlainLook;
  if (pen != kNoPen) SetPen(pen, out);

  auto times = [](const std::string& one, const std::string& many, int n) {
    std::string bytes = many.empty() ? std::string() : Expand(many, n);
    if (!one.empty() && (bytes.empty() || one.size() * n <= bytes.size())) {
      bytes.clear();
      for (int i = 0; i < n; ++i) bytes += one;
    }
    return bytes;
  };
  std::string scrolled;
  TerminalCursor afterScroll;
  if (canScroll) {
    TerminalCursor cursor = shown_.cursor;
    if (!wholeTerminal) {
      scrolled += Expand(c_.scrollRegion, top - 1, bottom - 1);
      cursor = TerminalCursor{};
    }
    motion_.Append(cursor, 1, bottom, scrolled);
    scrolled += times(c_.scrollForward, c_.parmScrollForward, count);
    if (!wholeTerminal) scrolled += Expand(c_.scrollRegion, 0, rows_ - 1);
    afterScroll = wholeTerminal ? TerminalCursor::At(1, bottom) : TerminalCursor{};
  }
  std::string deleted;
  if (canDelete) {
    // Deleting rows at the top pulls up everything below, inserting as many
    // above the region's end pushes what lies below it back.
    motion_.Append(shown_.cursor, 1, top, deleted);
    deleted += times(c_.deleteLine, c_.parmDeleteLine, count);
    motion_.Append(TerminalCursor{TerminalCursor::Known::Row, 1, top}, 1, bottom - count + 1, deleted);
    deleted += times(c_.insertLine, c_.parmInsertLine, count);
  }
  if (canScroll && (!canDelete || scrolled.size() <= deleted.size())) {
    out += scrolled;
    shown_.cursor = afterScroll;
  } else {
    out += deleted;
    shown_.cursor = TerminalCursor{TerminalCursor::Known::Row, 1, bottom - count + 1};
  }

  std::copy(shown_.cells.begin() + Index(1, top + count), shown_.cells.begin() + Index(1, bottom + 1),
            shown_.cells.begin() + Index(1, top));
  const Cell blank = Erased(shown_.pen);
  std::fill(shown_.cells.begin() + Index(1, bottom - count + 1), shown_.cells.begin() + Index(1, bottom + 1), blank);
  // Which rows hold a cell not known, moved with them.
  std::uint32_t unknown = shown_.unknownRows;
  for (int row = top; row <= bottom; ++row) {
    const int from = row + count;
    const bool fromUnknown = from <= bottom ? (shown_.unknownRows & RowBit(from)) != 0 : blank == kUnknownCell;
    unknown = fromUnknown ? unknown | RowBit(row) : unknown & ~RowBit(row);
  }
  shown_.unknownRows = unknown;
  return true;
}

std::size_t ScreenRenderer::MovedLeast(int top, int bottom, int count) const {
  // At least a cursor address and a scroll.
  std::size_t least = 4;
  const bool blanksErased = c_.colours < 8 || c_.backColourErase;
  for (int row = top; row <= bottom; ++row) {
    const Cell* wanted = &wanted_[Index(1, row)];
    if (row + count > bottom) {
      // A row that comes in blank: each cell but the blanks must be printed.
      for (int i = 0; i < kScreenColumns; ++i)
        if (!blanksErased || !IsBlank(wanted[i])) ++least;
      continue;
    }
    const Cell* from = &shown_.cells[Index(1, row + count)];
    for (int i = 0; i < kScreenColumns; ++i)
      if (from[i] != wanted[i] && (!blanksErased || !IsBlank(wanted[i]))) ++least;
  }
  return least;
}

void ScreenRenderer::PlaceCursor(const DisplayState& state, std::string& out) {
  if (!state.cursorVisible) return;
  MoveTo(state.cursorColumn, state.cursorRow, out);
}

void ScreenRenderer::Draw(const DisplayState& state, std::uint32_t rows, std::string& out) {
  if (printedCell_ >= 0) shown_.cells[printedCell_] = kUnknownCell;
  // A row drawn holds no cell left unknown, every such cell differing, but
  // for a bottom-right cell that cannot be written.
  shown_.unknownRows &= ~rows;
  for (int row = 1; row <= kScreenRows; ++row)
    if ((rows & RowBit(row)) != 0) DrawRow(row, out);
  PlaceCursor(state, out);
}

void ScreenRenderer::WantRows(const DisplayState& state, std::uint32_t rows) {
  const Byte* bytes = state.cells.bytes.data();
  for (int row = 1; row <= kScreenRows; ++row) {
    if ((rows & RowBit(row)) == 0) continue;
    for (int i = Index(1, row); i <= Index(kScreenColumns, row); ++i) wanted_[i] = Look(bytes[i * 2], bytes[i * 2 + 1]);
  }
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
  std::uint32_t rows = (changes.rows | shown_.unknownRows) & ScreenChanges::kAllRows;
  const bool wholeScreen = !cleared_;
  if (wholeScreen) rows = ScreenChanges::kAllRows;
  // The rows told moved are among those changed.
  const int top = changes.movedTop, bottom = changes.movedBottom;
  const bool moved = changes.movedCount > 0 && top >= 1 && bottom <= kScreenRows && top < bottom;
  if (moved) rows |= ((2u << (bottom - 1)) - 1) & ~(RowBit(top) - 1);
  // Some terminals draw a visible cursor in the colour of the cell under
  // it, where a bold blank may have been erased plain: a bold blank there is
  // printed, once for each place the cursor comes to and each change of its
  // row.
  int boldCursorCell = -1;
  if (BoldBlanksLookPlain() && state.cursorVisible && cleared_) {
    const int i = Index(state.cursorColumn, state.cursorRow);
    const Byte* bytes = state.cells.bytes.data();
    const bool boldBlank = (bytes[i * 2] == kBlank || bytes[i * 2] == 0) && (bytes[i * 2 + 1] & 0x08) != 0;
    if (boldBlank && (i != boldCursorCell_ || (rows & RowBit(state.cursorRow)) != 0)) {
      printedCell_ = i;
      rows |= RowBit(state.cursorRow);
    }
    if (boldBlank) boldCursorCell = i;
  }
  boldCursorCell_ = boldCursorCell;
  WantRows(state, rows);

  // Each way of drawing ends in the terminal's ordinary character set, so
  // that whatever comes next (a clear, a reset, the shell's prompt) finds it
  // there.
  if (wholeScreen) {
    ClearScreen(out);
    Draw(state, rows, out);
    lineDrawing_.Select(false, out);
  } else {
    // The plain way: the rows drawn where they differ.
    const Picture before = shown_;
    const LineDrawingSwitch::Mark lineBefore = lineDrawing_.Save();
    std::string plain;
    Draw(state, rows, plain);
    lineDrawing_.Select(false, plain);
    std::string best = std::move(plain);
    Picture bestPicture = shown_;
    LineDrawingSwitch::Mark bestLine = lineDrawing_.Save();
    auto weigh = [&](std::string candidate) {
      lineDrawing_.Select(false, candidate);
      if (candidate.size() < best.size()) {
        best = std::move(candidate);
        bestPicture = shown_;
        bestLine = lineDrawing_.Save();
      }
      shown_ = before;
      lineDrawing_.Restore(lineBefore);
    };
    shown_ = before;
    lineDrawing_.Restore(lineBefore);
    // Rows that moved, moved on the terminal first.
    if (moved && MovedLeast(top, bottom, changes.movedCount) < best.size()) {
      std::string candidate;
      if (MoveRows(top, bottom, changes.movedCount, candidate)) {
        Draw(state, rows, candidate);
        weigh(std::move(candidate));
      } else {
        shown_ = before;
        lineDrawing_.Restore(lineBefore);
      }
    }
    // Much of the screen new: cleared in its commonest blank, then drawn.
    if ((c_.colours < 8 || (c_.backColourErase && FitsScreen())) && !c_.clearScreen.empty() &&
        best.size() > static_cast<std::size_t>(kScreenCells / 4)) {
      WantRows(state, ScreenChanges::kAllRows & ~rows);
      std::string cleared;
      ClearScreen(cleared);
      Draw(state, ScreenChanges::kAllRows, cleared);
      weigh(std::move(cleared));
    }
    shown_ = bestPicture;
    lineDrawing_.Restore(bestLine);
    out += best;
  }
  printedCell_ = -1;
  if (state.cursorVisible && cursorVisible_ != 1) {
    out += c_.cursorNormal;
    cursorVisible_ = 1;
  }
}

void ScreenRenderer::Release(int cursorColumn, int cursorRow, std::string& out) {
  lineDrawing_.Select(false, out);
  motion_.Append(shown_.cursor, cursorColumn, cursorRow, out);
  shown_.cursor = TerminalCursor::At(cursorColumn, cursorRow);
  out += c_.exitAttributes;
  out += c_.originalColours;
  out += c_.cursorNormal;
  shown_.pen = -1;
  cursorVisible_ = 1;
}

}  // namespace orbilex
