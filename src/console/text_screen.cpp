#include "console/text_screen.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/break_request.h"
#include "console/key_codes.h"
#include "support/failure.h"
#include "support/present_hook.h"

namespace orbilex {
namespace {

struct TextScreenState {
  ScreenBackend* backend = nullptr;
  DisplayState display;
  Byte attribute = 7;
  TextWindow window;
  // Whether the cells left and right of the window are alike in each of its
  // rows (a frame's sides, or none when the window is as wide as the screen):
  // then its rows can move up as one block. Only ShowScreen and SetWindow
  // can change it, as console output never changes a cell outside the window.
  bool sidesAlike = true;
  Byte pendingKey = 0;
  // What changed since the display was last presented, and whether anything
  // did (the cursor included). What InitTextScreen sets up is not drawn:
  // the terminal keeps what it shows until the program draws its first
  // screen.
  ScreenChanges changes;
  bool unpresented = false;
  // A move of rows that does not continue the one noted: no move is told.
  bool movesUnclear = false;
  bool presenting = false;
};

TextScreenState screen;

// Tells the back end the state after an operation that may have changed it.
void Notify() {
  if (screen.backend != nullptr) screen.backend->Update(screen.display);
}

// Brings the display up to date with everything drawn since the last time.
void Present() {
  if (!screen.unpresented || screen.backend == nullptr || screen.presenting) return;
  ScreenChanges changes = screen.changes;
  if (screen.movesUnclear) changes.movedCount = 0;
  screen.changes = ScreenChanges{};
  screen.movesUnclear = false;
  screen.unpresented = false;
  screen.presenting = true;
  screen.backend->Present(screen.display, changes);
  screen.presenting = false;
}

void MarkRows(int top, int bottom) {
  screen.changes.rows |= ((2u << (bottom - 1)) - 1) & ~((1u << (top - 1)) - 1);
  screen.unpresented = true;
}

void MarkRow(int row) {
  screen.changes.rows |= 1u << (row - 1);
  screen.unpresented = true;
}

void MarkCursor() { screen.unpresented = true; }

// The window's rows moved up one row as a whole.
void NoteMove(const TextWindow& w) {
  ScreenChanges& c = screen.changes;
  if (screen.movesUnclear) return;
  if (c.movedCount == 0) {
    c.movedTop = w.top;
    c.movedBottom = w.bottom;
  } else if (c.movedTop != w.top || c.movedBottom != w.bottom) {
    screen.movesUnclear = true;
    return;
  }
  ++c.movedCount;
}

void PutCell(int column, int row, Byte code, Byte attribute) {
  screen.display.cells.bytes[CellOffset(column, row)] = code;
  screen.display.cells.bytes[CellOffset(column, row) + 1] = attribute;
}

bool SidesAlike() {
  const TextWindow& w = screen.window;
  const Byte* bytes = screen.display.cells.bytes.data();
  const std::size_t left = static_cast<std::size_t>(w.left - 1) * 2;
  const std::size_t right = static_cast<std::size_t>(kScreenColumns - w.right) * 2;
  for (int row = w.top + 1; row <= w.bottom; ++row) {
    if (std::memcmp(bytes + CellOffset(1, row), bytes + CellOffset(1, w.top), left) != 0) return false;
    if (std::memcmp(bytes + CellOffset(w.right + 1, row), bytes + CellOffset(w.right + 1, w.top), right) != 0)
      return false;
  }
  return true;
}

void ScrollWindowUp() {
  const TextWindow& w = screen.window;
  auto& bytes = screen.display.cells.bytes;
  const std::size_t width = static_cast<std::size_t>(w.right - w.left + 1) * 2;
  MarkRows(w.top, w.bottom);
  if (w.top == w.bottom) {
    // A window of one row only loses its row.
  } else if (screen.sidesAlike) {
    NoteMove(w);
    // Everything from the window's second row to its last cell moves up one
    // row; each side cell it carries lands on one just like it.
    const int from = CellOffset(w.left, w.top + 1);
    std::memmove(&bytes[CellOffset(w.left, w.top)], &bytes[from], CellOffset(w.right, w.bottom) + 2 - from);
  } else {
    screen.movesUnclear = true;  // only part of each row moved
    for (int row = w.top; row < w.bottom; ++row)
      std::memcpy(&bytes[CellOffset(w.left, row)], &bytes[CellOffset(w.left, row + 1)], width);
  }
  Byte* blank = &bytes[CellOffset(w.left, w.bottom)];
  const Byte attribute = screen.attribute;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi16(static_cast<short>(attribute << 8 | 32));
  for (; at + 16 <= width; at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(blank + at), blanks);
#endif
  for (; at < width; at += 2) {
    blank[at] = 32;
    blank[at + 1] = attribute;
  }
}

void LineFeed(int& y) {
  if (++y > screen.window.bottom) {
    y = screen.window.bottom;
    ScrollWindowUp();
  }
}

// The codes that move the cursor or sound the bell instead of filling a cell.
bool IsControl(Byte code) { return code == 7 || code == 8 || code == 10 || code == 13; }

void OutputControl(Byte code);

#if defined(__SSE2__)
// The codes of one piece that act as controls, one bit each.
inline unsigned ControlsIn(__m128i piece) {
  const __m128i controls =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(piece, _mm_set1_epi8(7)), _mm_cmpeq_epi8(piece, _mm_set1_epi8(8))),
                   _mm_or_si128(_mm_cmpeq_epi8(piece, _mm_set1_epi8(10)), _mm_cmpeq_epi8(piece, _mm_set1_epi8(13))));
  return static_cast<unsigned>(_mm_movemask_epi8(controls));
}
#endif

// Fills cells with the leading codes that are not controls, in pieces of
// sixteen and eight codes: a whole piece or nothing of it. Returns how many
// codes it put; the caller goes on with the rest one by one.
std::size_t PutPlainCodes(std::string_view codes, Byte* cells, Byte attribute) {
  std::size_t put = 0;
#if defined(__SSE2__)
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  for (; codes.size() - put >= 16; put += 16) {
    const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.data() + put));
    if (ControlsIn(piece) != 0) return put;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + put * 2), _mm_unpacklo_epi8(piece, attributes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + put * 2 + 16), _mm_unpackhi_epi8(piece, attributes));
  }
  if (codes.size() - put >= 8) {
    const __m128i piece = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes.data() + put));
    if ((ControlsIn(piece) & 0xFF) != 0) return put;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + put * 2), _mm_unpacklo_epi8(piece, attributes));
    put += 8;
  }
#else
  (void)codes;
  (void)cells;
  (void)attribute;
#endif
  return put;
}

// Console output of each code in turn. The other codes, most of any text,
// fill the cell at the cursor in the current attribute and move it right,
// wrapping at the window's right edge into a line feed.
void OutputCodes(std::string_view codes) {
  std::size_t i = 0;
  while (i < codes.size()) {
    if (IsControl(static_cast<Byte>(codes[i]))) {
      OutputControl(static_cast<Byte>(codes[i++]));
      continue;
    }
    // A run of codes on the cursor's row, with what it needs kept at hand.
    int x = screen.display.cursorColumn;
    int y = screen.display.cursorRow;
    const int right = screen.window.right;
    const Byte attribute = screen.attribute;
    MarkRow(y);
    Byte* row = &screen.display.cells.bytes[CellOffset(1, y)];
    // The cells before the row's last one (where the wrap is) take plain
    // codes in pieces; the rest go one by one.
    const std::size_t room = static_cast<std::size_t>(right - x);
    const std::size_t put = PutPlainCodes(codes.substr(i, room), row + (x - 1) * 2, attribute);
    x += static_cast<int>(put);
    i += put;
    for (Byte code; i < codes.size() && !IsControl(code = static_cast<Byte>(codes[i])); ++i) {
      row[(x - 1) * 2] = code;
      row[(x - 1) * 2 + 1] = attribute;
      if (++x > right) {
        x = screen.window.left;
        LineFeed(y);
        ++i;
        break;
      }
    }
    screen.display.cursorColumn = x;
    screen.display.cursorRow = y;
  }
}

void OutputControl(Byte code) {
  int x = screen.display.cursorColumn;
  int y = screen.display.cursorRow;
  switch (code) {
    case 7:
      // The bell sounds over what has been drawn up to it.
      Present();
      if (screen.backend != nullptr) screen.backend->Bell();
      break;
    case 8:
      if (x > screen.window.left) --x;
      break;
    case 13:
      x = screen.window.left;
      break;
    case 10:
      LineFeed(y);
      break;
  }
  screen.display.cursorColumn = x;
  screen.display.cursorRow = y;
  MarkCursor();
}

// Console output of one code at the cursor.
void OutputCode(Byte code) {
  char one = static_cast<char>(code);
  OutputCodes(std::string_view(&one, 1));
}

// Acts on a break or stop request at the end of a key read or console output.
void CheckBreak() {
  if (const int code = TakeStopRequest(); code != 0) EndProgram(code);
  if (!TakeBreakRequest()) return;
  if (screen.backend != nullptr) screen.backend->DiscardKeys();
  for (Byte code : {Byte{'^'}, Byte{'C'}, Byte{13}, Byte{10}}) OutputCode(code);
  Notify();
  Present();
  EndProgram(255);
}

// The end of every console output call: told, break tested. The display is
// brought up to date when the program next waits.
void FinishOutput() {
  Notify();
  CheckBreak();
}

}  // namespace

void DetachScreenBackend(const ScreenBackend* backend) {
  if (screen.backend == backend) screen.backend = nullptr;
}

void InitTextScreen(ScreenBackend& backend) {
  screen = TextScreenState{};
  screen.backend = &backend;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) PutCell(column, row, 32, 7);
  screen.changes = ScreenChanges{};
  screen.unpresented = false;
  screen.attribute = screen.display.cells.AttributeAt(screen.display.cursorColumn, screen.display.cursorRow) & 0x7F;
  ClearBreakRequests();
  SetPresentHook(&Present);
  Notify();
}

void ShowScreen(const ScreenImage& image) {
  // Only the rows that differ count as changed: the menus show their whole
  // image again after every key.
  const Byte* from = image.bytes.data();
  Byte* to = screen.display.cells.bytes.data();
  for (int row = 1; row <= kScreenRows; ++row) {
    const int at = CellOffset(1, row);
    if (std::memcmp(to + at, from + at, kScreenColumns * 2) == 0) continue;
    std::memcpy(to + at, from + at, kScreenColumns * 2);
    MarkRow(row);
    screen.movesUnclear = true;
  }
  screen.sidesAlike = SidesAlike();
  Notify();
}

void SetForeground(int colour) {
  // A value of 16 or more selects its colour mod 16 with the blink bit.
  screen.attribute = static_cast<Byte>((screen.attribute & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0));
}

void SetBackground(int colour) {
  screen.attribute = static_cast<Byte>((screen.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void MoveCursor(int column, int row) {
  int x = screen.window.left + column - 1;
  int y = screen.window.top + row - 1;
  if (x < screen.window.left || x > screen.window.right || y < screen.window.top || y > screen.window.bottom) return;
  screen.display.cursorColumn = x;
  screen.display.cursorRow = y;
  MarkCursor();
  Notify();
}

void SetWindow(int left, int top, int right, int bottom) {
  if (!(1 <= left && left <= right && right <= kScreenColumns && 1 <= top && top <= bottom && bottom <= kScreenRows))
    return;
  screen.window = TextWindow{left, top, right, bottom};
  screen.sidesAlike = SidesAlike();
  screen.display.cursorColumn = left;
  screen.display.cursorRow = top;
  MarkCursor();
  Notify();
}

void ClearWindow() {
  const TextWindow& w = screen.window;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column) PutCell(column, row, 32, screen.attribute);
  MarkRows(w.top, w.bottom);
  screen.display.cursorColumn = w.left;
  screen.display.cursorRow = w.top;
  Notify();
}

void WriteText(std::string_view text) {
  OutputCodes(text);
  FinishOutput();
}

void WriteChar(Byte code) {
  OutputCode(code);
  FinishOutput();
}

void WriteLine() {
  OutputCode(13);
  OutputCode(10);
  FinishOutput();
}

void ErrorStop(const Failure& failure) {
  // Written as standard output is written to the console: at the cursor,
  // over whatever is there, in the current colours, without a break test.
  OutputCodes(RuntimeErrorText(failure));
  OutputCode(13);
  OutputCode(10);
  Notify();
  Present();
}

void HideCursor() {
  screen.display.cursorVisible = false;
  MarkCursor();
  Notify();
}

void ShowCursor() {
  screen.display.cursorVisible = true;
  MarkCursor();
  Notify();
}

Byte ReadKey(PastedText pasted) {
  Byte result;
  if (screen.pendingKey != 0) {
    result = screen.pendingKey;
    screen.pendingKey = 0;
  } else {
    // The user sees everything drawn.
    Present();
    KeyStroke key;
    do {
      key = screen.backend->WaitKey();
    } while (key.pasted && pasted == PastedText::Ignore);
    if (key.character != 0) {
      result = key.character;
    } else if (key.scan != 0) {
      screen.pendingKey = key.scan;
      result = 0;
    } else {
      result = kBreakCode;
    }
  }
  CheckBreak();
  return result;
}

void DropPendingKey() { screen.pendingKey = 0; }

void StopIfTerminalGone() {
  if (screen.backend == nullptr || !screen.backend->TerminalGone()) return;
  RequestStop(kHungUpExitCode);
  CheckBreak();
}

const DisplayState& Display() { return screen.display; }
Byte CurrentAttribute() { return screen.attribute; }
TextWindow CurrentWindow() { return screen.window; }

}  // namespace orbilex
