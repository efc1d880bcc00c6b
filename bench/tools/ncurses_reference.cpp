// The program with ncurses in place of its own terminal back end: the same
// screens, cell for cell and colour for colour, handed to ncurses's virtual
// screen when the display is presented and sent with one refresh at every
// key wait. The rows the text screen tells moved are scrolled in ncurses's
// screen first (its scrolling hint), insert and delete line are allowed
// (idlok), and keys are read in keypad mode. The benchmarks run it beside
// the program on the same pseudo-terminal to weigh what each sends.
//
//   ncurses_reference        (in a terminal; TERM names its type)
#include <clocale>
#include <cstdio>
#include <map>
#include <utility>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "console/screen_backend.h"
#include "console/screen_renderer.h"
#include "shell/startup.h"
#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

constexpr int kNotDrawn = -1;

class CursesBackend final : public ScreenBackend {
 public:
  CursesBackend() {
    for (auto& cell : copy_) cell = kNotDrawn;
  }

  void Update(const DisplayState&) override {}

  void Present(const DisplayState& state, const ScreenChanges& changes) override {
    const int top = changes.movedTop, bottom = changes.movedBottom, count = changes.movedCount;
    if (count > 0 && count <= bottom - top) {
      // The hint: ncurses's own screen scrolls as the text screen's did.
      wsetscrreg(stdscr, top - 1, bottom - 1);
      scrollok(stdscr, TRUE);
      wscrl(stdscr, count);
      scrollok(stdscr, FALSE);
      wsetscrreg(stdscr, 0, LINES - 1);
      for (int row = top; row <= bottom; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
          Copy(column, row) = row + count <= bottom ? Copy(column, row + count) : kNotDrawn;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
      if (!changes.RowChanged(row)) continue;
      for (int column = 1; column <= kScreenColumns; ++column) {
        const int cell = state.cells.CodeAt(column, row) | (state.cells.AttributeAt(column, row) & 0x7F) << 8;
        if (Copy(column, row) == cell) continue;
        Copy(column, row) = cell;
        Put(column, row, state.cells.CodeAt(column, row), state.cells.AttributeAt(column, row));
      }
    }
    cursorVisible_ = state.cursorVisible;
    cursorColumn_ = state.cursorColumn;
    cursorRow_ = state.cursorRow;
  }

  KeyStroke WaitKey() override {
    if (cursorVisible_ != shownVisible_) {
      curs_set(cursorVisible_ ? 1 : 0);
      shownVisible_ = cursorVisible_;
    }
    // A hidden cursor is left wherever ncurses finds cheapest.
    leaveok(stdscr, cursorVisible_ ? FALSE : TRUE);
    if (cursorVisible_) wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
    wrefresh(stdscr);
    for (;;) {
      wint_t key = 0;
      const int kind = wget_wch(stdscr, &key);
      if (kind == ERR) return {};
      if (kind == KEY_CODE_YES) {
        if (const Byte scan = ScanCode(static_cast<int>(key)); scan != 0) return {0, scan};
        if (key == KEY_BACKSPACE) return {8, 0};
        if (key == KEY_ENTER) return {13, 0};
        continue;
      }
      if (key == 127) return {8, 0};
      if (key < 128) return {static_cast<Byte>(key), 0};
      if (const auto code = Cp437FromUnicode(static_cast<char32_t>(key))) return {*code, 0};
    }
  }

  void DiscardKeys() override { flushinp(); }
  void Bell() override { beep(); }

 private:
  static Byte ScanCode(int key) {
    switch (key) {
      case KEY_UP: return 72;
      case KEY_DOWN: return 80;
      case KEY_LEFT: return 75;
      case KEY_RIGHT: return 77;
      case KEY_HOME: return 71;
      case KEY_END: return 79;
      case KEY_PPAGE: return 73;
      case KEY_NPAGE: return 81;
      case KEY_IC: return 82;
      case KEY_DC: return 83;
      default: break;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10)) return static_cast<Byte>(59 + key - KEY_F(1));
    return 0;
  }

  int& Copy(int column, int row) { return copy_[(row - 1) * kScreenColumns + (column - 1)]; }

  // The colour pair of a PC attribute, made when first needed; with eight
  // colours the bright foregrounds are bold.
  std::pair<short, attr_t> Colours(Byte attribute) {
    if (!has_colors()) return {0, A_NORMAL};
    const int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
    const bool sixteen = COLORS >= 16;
    const short terminalForeground = static_cast<short>(sixteen ? TerminalColour(foreground) : TerminalColour(foreground) & 7);
    const short terminalBackground = static_cast<short>(TerminalColour(background));
    const attr_t bold = !sixteen && foreground >= 8 ? A_BOLD : A_NORMAL;
    const auto key = std::make_pair(terminalForeground, terminalBackground);
    auto it = pairs_.find(key);
    if (it == pairs_.end()) {
      const short pair = static_cast<short>(pairs_.size() + 1);
      init_pair(pair, terminalForeground, terminalBackground);
      it = pairs_.emplace(key, pair).first;
    }
    return {it->second, bold};
  }

  void Put(int column, int row, Byte code, Byte attribute) {
    const auto [pair, bold] = Colours(attribute);
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(code)), 0};
    if (code == 0) glyph[0] = L' ';
    cchar_t cell;
    setcchar(&cell, glyph, bold, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &cell);
  }

  int copy_[kScreenCells];
  std::map<std::pair<short, short>, short> pairs_;
  bool cursorVisible_ = true;
  int shownVisible_ = -1;
  int cursorColumn_ = 1, cursorRow_ = 1;
};

}  // namespace
}  // namespace orbilex

int main() {
  std::setlocale(LC_ALL, "");
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    std::fprintf(stderr, "ncurses_reference: the terminal cannot be set up\n");
    return 1;
  }
  start_color();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  idlok(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // every refresh is drawn, even with keys waiting
  set_escdelay(25);
  int exitCode;
  {
    orbilex::CursesBackend backend;
    exitCode = orbilex::RunOrbilex(backend);
  }
  endwin();
  return exitCode;
}
