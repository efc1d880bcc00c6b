#pragma once
// The text screen: the 80x25 cells, the current attribute, the cursor, the
// text window and the pending key code, with the console
// output that wraps and scrolls inside the window. All display and keyboard
// access of the program goes through these operations; what actually shows
// the cells is the ScreenBackend given to InitTextScreen.
#include <string_view>

#include "console/screen_backend.h"
#include "console/screen_image.h"
#include "support/failure.h"

namespace orbilex {

// Sets the layer up once at start-up: whole-screen window, the attribute of
// the cell under the cursor, no pending key, no break or stop request.
void InitTextScreen(ScreenBackend& backend);

void ShowScreen(const ScreenImage& image);
void SetForeground(int colour);
void SetBackground(int colour);
// Column and row relative to the text window; ignored outside it.
void MoveCursor(int column, int row);
// Absolute, inclusive; ignored unless it is a valid rectangle of the screen.
void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();
void WriteText(std::string_view text);
void WriteChar(Byte code);
void WriteLine();
void HideCursor();
void ShowCursor();
// Shows the failure that stops the program: its run-time error line and a
// line end, written where the cursor stands, and the screen brought up to
// date. The screen is not cleared and the colours and cursor stay as they
// were.
void ErrorStop(const Failure& failure);
// What a key read makes of text the user pastes, where the terminal marks
// pastes: a menu or a wait for a key passes over it whole, a field takes
// its characters as if typed.
enum class PastedText { Ignore, AsTyped };

// Waits for a key and returns one code; an extended key gives 0 and then its
// scan code on the next call.
Byte ReadKey(PastedText pasted = PastedText::Ignore);
// Forgets the second code of an extended key that ReadKey has not returned.
void DropPendingKey();
// For waits that read no keys (the wait for another copy's lock): ends the
// program as a hang-up does (exit code 129, nothing written) if the
// terminal has gone away; returns at once otherwise. Never blocks.
void StopIfTerminalGone();

// Reading the model back (for the drawing code's own checks and for tests).
const DisplayState& Display();
Byte CurrentAttribute();
TextWindow CurrentWindow();

}  // namespace orbilex
