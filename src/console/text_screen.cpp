#include "console/text_screen.h"

#include <csignal>
#include <cstring>

#include "console/field_input.h"
#include "support/failure.h"
#include "support/held_writes.h"

namespace orbilex {
namespace {

struct TextScreenState {
  ScreenBackend* backend = nullptr;
  DisplayState display;
  Byte attribute = 7;
  TextWindow window;
  Byte pendingKey = 0;
};

TextScreenState screen;
volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t stopCode = 0;

void Present() {
  if (screen.backend != nullptr) screen.backend->Update(screen.display);
}

void PutCell(int column, int row, Byte code, Byte attribute) {
  screen.display.cells.bytes[CellOffset(column, row)] = code;
  screen.display.cells.bytes[CellOffset(column, row) + 1] = attribute;
}

void ScrollWindowUp() {
  const TextWindow& w = screen.window;
  auto& bytes = screen.display.cells.bytes;
  // The window's part of each row moves up as one block.
  const std::size_t width = static_cast<std::size_t>(w.right - w.left + 1) * 2;
  for (int row = w.top; row < w.bottom; ++row)
    std::memcpy(&bytes[CellOffset(w.left, row)], &bytes[CellOffset(w.left, row + 1)], width);
  for (int column = w.left; column <= w.right; ++column) PutCell(column, w.bottom, 32, screen.attribute);
}

void LineFeed(int& y) {
  if (++y > screen.window.bottom) {
    y = screen.window.bottom;
    ScrollWindowUp();
  }
}

// Console output of one code at the cursor.
void OutputCode(Byte code) {
  int x = screen.display.cursorColumn;
  int y = screen.display.cursorRow;
  switch (code) {
    case 7:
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
    default:
      PutCell(x, y, code, screen.attribute);
      if (++x > screen.window.right) {
        x = screen.window.left;
        LineFeed(y);
      }
  }
  screen.display.cursorColumn = x;
  screen.display.cursorRow = y;
}

// Acts on a break or stop request at the end of a key read or console output.
void CheckBreak() {
  if (stopCode != 0) {
    int code = stopCode;
    stopCode = 0;
    breakFlag = 0;
    EndProgram(code);
  }
  if (breakFlag == 0) return;
  breakFlag = 0;
  if (screen.backend != nullptr) screen.backend->DiscardKeys();
  for (Byte code : {Byte{'^'}, Byte{'C'}, Byte{13}, Byte{10}}) OutputCode(code);
  Present();
  EndProgram(255);
}

// The end of every console output call: shown, break tested, failure tested.
void FinishOutput() {
  Present();
  CheckBreak();
  IoCheck();
}

void WriteStandardOutputCode(Byte code) {
  OutputCode(code);
  Present();
}

}  // namespace

void InitTextScreen(ScreenBackend& backend) {
  screen = TextScreenState{};
  screen.backend = &backend;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) PutCell(column, row, 32, 7);
  screen.attribute = screen.display.cells.AttributeAt(screen.display.cursorColumn, screen.display.cursorRow) & 0x7F;
  breakFlag = 0;
  stopCode = 0;
  ResetLineInput();
  SetStandardOutput(&WriteStandardOutputCode);
  Present();
}

void ShowScreen(const ScreenImage& image) {
  screen.display.cells = image;
  Present();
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
  Present();
}

void SetWindow(int left, int top, int right, int bottom) {
  if (!(1 <= left && left <= right && right <= kScreenColumns && 1 <= top && top <= bottom && bottom <= kScreenRows))
    return;
  screen.window = TextWindow{left, top, right, bottom};
  screen.display.cursorColumn = left;
  screen.display.cursorRow = top;
  Present();
}

void ClearWindow() {
  const TextWindow& w = screen.window;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column) PutCell(column, row, 32, screen.attribute);
  screen.display.cursorColumn = w.left;
  screen.display.cursorRow = w.top;
  Present();
}

void WriteText(std::string_view text) {
  if (PendingFailure() == kNoFailure)
    for (char c : text) OutputCode(static_cast<Byte>(c));
  FinishOutput();
}

void WriteChar(Byte code) {
  if (PendingFailure() == kNoFailure) OutputCode(code);
  FinishOutput();
}

void WriteLine() {
  if (PendingFailure() == kNoFailure) {
    OutputCode(13);
    OutputCode(10);
  }
  FinishOutput();
}

void HideCursor() {
  screen.display.cursorVisible = false;
  Present();
}

void ShowCursor() {
  screen.display.cursorVisible = true;
  Present();
}

Byte ReadKey() {
  Byte result;
  if (screen.pendingKey != 0) {
    result = screen.pendingKey;
    screen.pendingKey = 0;
  } else {
    // Nothing written stays held in memory while the program waits.
    WriteAllHeld();
    KeyStroke key = screen.backend->WaitKey();
    if (key.character != 0) {
      result = key.character;
    } else if (key.scan != 0) {
      screen.pendingKey = key.scan;
      result = 0;
    } else {
      result = 3;
    }
  }
  CheckBreak();
  return result;
}

void DropPendingKey() { screen.pendingKey = 0; }

const DisplayState& Display() { return screen.display; }
Byte CurrentAttribute() { return screen.attribute; }
TextWindow CurrentWindow() { return screen.window; }

void RequestBreak() { breakFlag = 1; }
void RequestStop(int exitCode) { stopCode = exitCode; }
bool BreakPending() { return breakFlag != 0 || stopCode != 0; }

}  // namespace orbilex
