#include "console/screen_renderer.h"

#include "console/monochrome_pen.h"

namespace orbilex {
namespace {

// PC colours run blue, green, cyan, red; the terminal's run red, green, yellow, blue.
constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int CellIndex(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }

// "ESC [ 3 4 m" and "ESC [ 4 4 m" become "ESC [ 3 4 ; 4 4 m".
bool IsPlainSgr(const std::string& s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  return true;
}

void AppendColours(std::string& out, const std::string& first, const std::string& second) {
  if (!first.empty() && !second.empty() && IsPlainSgr(first) && IsPlainSgr(second))
    out += first.substr(0, first.size() - 1) + ";" + second.substr(2);
  else
    out += first + second;
}

}  // namespace

int TerminalColour(int pcColour) { return kTerminalOrder[pcColour & 7] + (pcColour & 8); }

ScreenRenderer::ScreenRenderer(const TerminalCapabilities& capabilities, const TerminalCharset& charset)
    : c_(capabilities),
      motion_(capabilities),
      glyphs_(TerminalGlyphs(charset, capabilities)),
      lineDrawing_(capabilities) {}

void ScreenRenderer::SetTerminalSize(int columns, int rows) {
  if (columns != columns_ || rows != rows_) Invalidate();
  columns_ = columns;
  rows_ = rows;
}

void ScreenRenderer::Invalidate() {
  known_.fill(false);
  cleared_ = false;
  cursor_ = TerminalCursor{};
  pen_.reset();
  cursorVisible_.reset();
  lineDrawing_.Invalidate();
}

void ScreenRenderer::SetPen(Byte attribute, std::string& out) {
  attribute &= 0x7F;
  if (pen_ == attribute) return;
  if (c_.colours < 8) {
    // No colours: reverse video and bold where the terminal has them.
    out += ChangeLook(c_, pen_, attribute);
    pen_ = attribute;
    return;
  }
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool newForeground = !pen_ || (*pen_ & 0x0F) != foreground;
  bool newBackground = !pen_ || ((*pen_ >> 4) & 0x07) != background;
  if (c_.colours >= 16) {
    AppendColours(out, newForeground ? Expand(c_.setForeground, TerminalColour(foreground)) : std::string(),
                  newBackground ? Expand(c_.setBackground, TerminalColour(background)) : std::string());
  } else {
    // Eight colours: the bright foregrounds are the bold ones, and only a
    // reset of every attribute ends bold.
    bool bright = foreground >= 8;
    bool wasBright = pen_ && (*pen_ & 0x08) != 0;
    if (wasBright && !bright) {
      out += c_.exitAttributes;
      newForeground = newBackground = true;
    }
    if (bright && !wasBright) out += c_.enterBold;
    AppendColours(out, newForeground ? Expand(c_.setForeground, TerminalColour(foreground) & 7) : std::string(),
                  newBackground ? Expand(c_.setBackground, TerminalColour(background)) : std::string());
  }
  pen_ = attribute;
}

std::optional<std::string> ScreenRenderer::Reprint(int row, int first, int last) const {
  std::string bytes;
  for (int column = first; column < last; ++column) {
    int index = CellIndex(column, row);
    Byte code = drawing_->cells.CodeAt(column, row);
    Byte attribute = drawing_->cells.AttributeAt(column, row);
    if (!known_[index] || shown_.CodeAt(column, row) != code || shown_.AttributeAt(column, row) != attribute)
      return std::nullopt;
    if (c_.colours >= 8 && (!pen_ || *pen_ != (attribute & 0x7F))) return std::nullopt;
    if (c_.colours < 8 && (!pen_ || LookOf(*pen_, c_) != LookOf(attribute, c_))) return std::nullopt;
    if (!lineDrawing_.Shows(glyphs_[code].lineDrawing)) return std::nullopt;
    bytes += glyphs_[code].bytes;
  }
  return bytes;
}

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
  out += motion_.Cheapest(cursor_, column, row,
                          [this, row](int first, int last) { return Reprint(row, first, last); });
  cursor_ = TerminalCursor::At(column, row);
}

void ScreenRenderer::Draw(int column, int row, Byte code, Byte attribute, std::string& out) {
  MoveTo(column, row, out);
  std::size_t beforePen = out.size();
  SetPen(attribute, out);
  if (out.size() != beforePen) lineDrawing_.AttributesSent();  // a reset may have left the set
  lineDrawing_.Select(glyphs_[code].lineDrawing, out);
  bool lastColumn = column == columns_;
  if (lastColumn && row == rows_ && c_.autoMargins && !c_.newlineGlitch) {
    // Writing the bottom-right cell would scroll this terminal, unless its
    // wrapping is switched off for the one character.
    if (!c_.exitAutoMargins.empty() && !c_.enterAutoMargins.empty())
      out += c_.exitAutoMargins + glyphs_[code].bytes + c_.enterAutoMargins;
    cursor_ = TerminalCursor{TerminalCursor::Known::Nothing};
  } else {
    out += glyphs_[code].bytes;
    if (!lastColumn)
      cursor_ = TerminalCursor::At(column + 1, row);
    else if (!c_.autoMargins)
      cursor_ = TerminalCursor::At(column, row);
    else if (c_.newlineGlitch)
      cursor_ = TerminalCursor{TerminalCursor::Known::Row, column, row};
    else
      cursor_ = TerminalCursor::At(1, row + 1);
  }
  int index = CellIndex(column, row);
  shown_.bytes[index * 2] = code;
  shown_.bytes[index * 2 + 1] = attribute;
  known_[index] = true;
}

void ScreenRenderer::Render(const DisplayState& state, std::string& out) {
  drawing_ = &state;
  if (!state.cursorVisible && cursorVisible_ != false) {
    out += c_.cursorInvisible;
    cursorVisible_ = false;
  }
  if (!cleared_) {
    out += c_.exitAttributes;
    out += c_.clearScreen;
    pen_.reset();
    cursor_ = c_.clearScreen.empty() ? TerminalCursor{} : TerminalCursor::At(1, 1);
    cleared_ = true;
  }
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      int index = CellIndex(column, row);
      Byte code = state.cells.CodeAt(column, row);
      Byte attribute = state.cells.AttributeAt(column, row);
      if (known_[index] && shown_.CodeAt(column, row) == code && shown_.AttributeAt(column, row) == attribute)
        continue;
      Draw(column, row, code, attribute, out);
    }
  // Whatever comes next (a clear, a reset, the shell's prompt) finds the
  // terminal in its ordinary character set.
  lineDrawing_.Select(false, out);
  if (state.cursorVisible) {
    MoveTo(state.cursorColumn, state.cursorRow, out);
    if (cursorVisible_ != true) {
      out += c_.cursorNormal;
      cursorVisible_ = true;
    }
  }
  drawing_ = nullptr;
}

void ScreenRenderer::Release(int cursorColumn, int cursorRow, std::string& out) {
  out += motion_.Cheapest(cursor_, cursorColumn, cursorRow);
  cursor_ = TerminalCursor::At(cursorColumn, cursorRow);
  out += c_.exitAttributes;
  out += c_.originalColours;
  out += c_.cursorNormal;
  pen_.reset();
  cursorVisible_ = true;
}

}  // namespace orbilex
