/*
 * Draws the shared notices directly on the text screen. The no-data screen and the message box
 * each hold the program until a key is read, while the working indicator returns at once.
 */
#include "addressbook/displays.h"

#include "console/text_screen.h"

namespace orbilex {

constexpr ScreenImage NoDataScreen = [] {
  ImageCanvas c(32, Attribute(15, 0));
  c.Fill(21, 8, 59, 8, 32, Attribute(14, 4));
  c.Fill(21, 9, 59, 9, 32, Attribute(14, 4));
  c.Put(21, 9, 32, Attribute(15, 4));
  c.Text(26, 9, "PROBLEM: DATA FILE NOT FOUND", Attribute(14, 4));
  c.Paint(54, 9, 54, 9, Attribute(15, 4)).Paint(56, 9, 59, 9, Attribute(15, 4));
  c.Fill(21, 10, 59, 10, 32, Attribute(15, 4));
  return c.Image();
}();

void ShowNoDataScreen() {
  ShowScreen(NoDataScreen);
  ReadKey();
}

namespace {

void WriteIndicator(int foreground) {
  SetForeground(foreground);
  SetBackground(0);
  MoveCursor(69, 25);
  WriteText("Working...");
}

// A row spans columns 25 to 56: one corner or edge code, 30 middle codes, one more corner, leaving
// 30 columns for a message.
void WriteFrameRow(int row, Byte left, Byte middle, Byte right) {
  MoveCursor(25, row);
  WriteChar(left);
  for (int i = 0; i < 30; ++i) WriteChar(middle);
  WriteChar(right);
}

}  // namespace

void ShowWorkingIndicator() { WriteIndicator(14); }
void HideWorkingIndicator() { WriteIndicator(0); }

void MessageBox(const BoxMessage& message) {
  SetBackground(0);
  ClearWindow();
  SetForeground(12);
  WriteFrameRow(10, 201, 205, 187);
  WriteLine();
  MoveCursor(25, 11);
  WriteChar(186);
  WriteText("                              ");
  WriteChar(186);
  WriteFrameRow(12, 200, 205, 188);
  SetForeground(10);
  // The text goes over the blanks just written: 15 characters starting at column 34 end at column
  // 48.
  MoveCursor(message.column, 11);
  WriteText(message.text);
  WriteLine();
  ReadKey();
}

}  // namespace orbilex
