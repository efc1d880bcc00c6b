#include "console/text_screen.h"
#include "console/break_request.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "console/field_input.h"
#include "console/key_codes.h"
#include "testkit/headless_backend.h"
#include "support/failure.h"
#include "support/file_system.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::AttributePicture;
using testkit::RowText;
using testkit::TextPicture;

class TextScreenTest : public testkit::ConsoleTest {
 protected:
  // A screen of dots in light grey, so every cell the output touches shows.
  static ScreenImage Dots() { return ImageCanvas('.', Attribute(7, 0)).Image(); }
  int CursorColumn() const { return Display().cursorColumn; }
  int CursorRow() const { return Display().cursorRow; }
};

TEST_F(TextScreenTest, ColoursCombineIntoTheAttribute) {
  SetBackground(4);
  SetForeground(14);
  EXPECT_EQ(CurrentAttribute(), 78);
  SetBackground(1);
  EXPECT_EQ(CurrentAttribute(), 30);
  SetForeground(7);
  SetBackground(0);
  EXPECT_EQ(CurrentAttribute(), 7);
  // Only a foreground of 16 or more sets the blink bit, which the background
  // keeps and the next plain foreground clears.
  SetForeground(32 + 14);
  SetBackground(9);
  EXPECT_EQ(CurrentAttribute(), 0x80 + 1 * 16 + 14);
  SetForeground(2);
  EXPECT_EQ(CurrentAttribute(), 1 * 16 + 2);
}

TEST_F(TextScreenTest, WriteLineOnTheBottomRowScrollsTheWholeScreen) {
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(1, 25);
  SetBackground(1);
  WriteText("bottom");
  WriteLine();
  EXPECT_EQ(RowText(Display().cells, 24, 1, 6), "bottom");
  EXPECT_EQ(RowText(Display().cells, 25, 1, 6), "      ");
  EXPECT_EQ(Display().cells.AttributeAt(1, 25), 0x17);
  EXPECT_EQ(Display().cursorColumn, 1);
  EXPECT_EQ(Display().cursorRow, 25);
  EXPECT_EQ(backend.Shown().cells, Display().cells);
}

TEST_F(TextScreenTest, ACharacterInTheLastCellOfTheScreenScrollsAtOnce) {
  ShowScreen(Dots());
  SetForeground(14);
  SetBackground(1);
  MoveCursor(80, 25);
  WriteChar('Z');
  EXPECT_EQ(RowText(Display().cells, 24, 78, 80), "..Z");
  EXPECT_EQ(RowText(Display().cells, 25, 78, 80), "   ");
  EXPECT_EQ(Display().cells.AttributeAt(80, 25), Attribute(14, 1));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(TextScreenTest, OutputWrapsAtTheWindowEdgeAndScrollsOnlyInsideTheWindow) {
  // Each row shows its own number, so a row that moves shows.
  ImageCanvas numbered('.', Attribute(7, 0));
  for (int row = 1; row <= 5; ++row) numbered.Fill(1, row, 80, row, static_cast<Byte>('0' + row), Attribute(7, 0));
  ShowScreen(numbered.Image());
  SetWindow(3, 2, 6, 4);
  SetForeground(15);
  SetBackground(2);
  // Four rows of text through a window of three rows: the last character
  // lands in the bottom-right cell and scrolls the window once more.
  WriteText("abcdefghijklmnop");
  EXPECT_EQ(TextPicture(Display().cells, 1, 1, 8, 5),
            "11111111\n"
            "22ijkl22\n"
            "33mnop33\n"
            "44    44\n"
            "55555555\n");
  EXPECT_EQ(AttributePicture(Display().cells, 1, 1, 8, 5, {{Attribute(7, 0), '.'}, {Attribute(15, 2), 'g'}}),
            "........\n"
            "..gggg..\n"
            "..gggg..\n"
            "..gggg..\n"
            "........\n");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(TextScreenTest, AFramedWindowScrollsWithoutMovingItsFrameOrTheRowsAroundIt) {
  // Rows 2 to 4 have the same sides, as a frame draws them; the rows above
  // and below differ. Long runs of text, one with a backspace inside, fill
  // the window past its bottom.
  ImageCanvas framed(' ', Attribute(7, 0));
  framed.Fill(1, 1, 80, 1, '1', Attribute(7, 0)).Fill(1, 5, 80, 5, '5', Attribute(7, 0));
  framed.Fill(1, 2, 2, 4, '|', Attribute(13, 0)).Fill(42, 2, 80, 4, '|', Attribute(13, 0));
  ShowScreen(framed.Image());
  SetWindow(3, 2, 41, 4);
  std::string alphabets;
  for (int i = 0; i < 5; ++i) alphabets += "abcdefghijklmnopqrstuvwxyz";
  WriteText(alphabets);
  WriteText("ABCDEFGHIJ\bKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(TextPicture(Display().cells, 1, 1, 44, 5),
            "11111111111111111111111111111111111111111111\n"
            "||nopqrstuvwxyzabcdefghijklmnopqrstuvwxyz|||\n"
            "||abcdefghijklmnopqrstuvwxyzabcdefghijklm|||\n"
            "||nopqrstuvwxyzABCDEFGHIKLMNOPQRSTUVWXYZ |||\n"
            "55555555555555555555555555555555555555555555\n");
  EXPECT_EQ(Display().cells.AttributeAt(2, 3), Attribute(13, 0));
  EXPECT_EQ(Display().cells.AttributeAt(42, 4), Attribute(13, 0));
  EXPECT_EQ(CursorColumn(), 41);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(TextScreenTest, ALineFeedInAOneRowWindowOnlyBlanksItsRow) {
  ShowScreen(Dots());
  SetWindow(3, 2, 20, 2);
  WriteText("abc\n");
  EXPECT_EQ(TextPicture(Display().cells, 1, 1, 22, 3),
            "......................\n"
            "..                  ..\n"
            "......................\n");
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(TextScreenTest, ControlCodesMoveTheCursorWithoutTouchingCells) {
  struct Case {
    Byte code;
    int column, row;                  // start, relative to the window (10, 5, 30, 8)
    int endColumn, endRow;            // absolute
    int bells;
  };
  const Case cases[] = {
      {7, 5, 2, 14, 6, 1},   // bell: the cursor stays
      {8, 5, 2, 13, 6, 0},   // back one column
      {8, 1, 2, 10, 6, 0},   // not past the window's left column
      {13, 5, 2, 10, 6, 0},  // to the window's left column
      {10, 5, 2, 14, 7, 0},  // down one row, same column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " from column " << c.column);
    SetWindow(1, 1, 80, 25);
    ShowScreen(Dots());
    SetWindow(10, 5, 30, 8);
    MoveCursor(c.column, c.row);
    int bellsBefore = backend.BellCount();
    WriteChar(c.code);
    EXPECT_EQ(Display().cells, Dots());
    EXPECT_EQ(CursorColumn(), c.endColumn);
    EXPECT_EQ(CursorRow(), c.endRow);
    EXPECT_EQ(backend.BellCount() - bellsBefore, c.bells);
  }
}

TEST_F(TextScreenTest, CodeZeroIsWrittenAsACell) {
  ShowScreen(Dots());
  SetForeground(15);
  SetBackground(4);
  MoveCursor(5, 5);
  WriteChar(0);
  EXPECT_EQ(Display().cells.CodeAt(5, 5), 0);
  EXPECT_EQ(Display().cells.AttributeAt(5, 5), Attribute(15, 4));
  EXPECT_EQ(CursorColumn(), 6);
}

TEST_F(TextScreenTest, MoveCursorIsRelativeToTheWindowAndIgnoredOutsideIt) {
  SetWindow(3, 7, 77, 23);
  MoveCursor(1, 1);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 7);
  MoveCursor(75, 17);
  EXPECT_EQ(CursorColumn(), 77);
  EXPECT_EQ(CursorRow(), 23);
  for (auto [column, row] : {std::pair{76, 1}, {1, 18}, {0, 1}, {1, 0}}) {
    MoveCursor(column, row);
    EXPECT_EQ(CursorColumn(), 77) << column << "," << row;
    EXPECT_EQ(CursorRow(), 23) << column << "," << row;
  }
}

TEST_F(TextScreenTest, SetWindowMovesTheCursorHomeOrChangesNothing) {
  SetWindow(3, 7, 77, 23);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 7);
  MoveCursor(10, 5);
  for (TextWindow bad : {TextWindow{5, 5, 4, 10}, TextWindow{5, 10, 9, 9}, TextWindow{0, 1, 80, 25},
                         TextWindow{1, 0, 80, 25}, TextWindow{1, 1, 81, 25}, TextWindow{1, 1, 80, 26}}) {
    SetWindow(bad.left, bad.top, bad.right, bad.bottom);
    EXPECT_EQ(CurrentWindow(), (TextWindow{3, 7, 77, 23}));
    EXPECT_EQ(CursorColumn(), 12);
    EXPECT_EQ(CursorRow(), 11);
  }
  SetWindow(1, 1, 80, 25);
  EXPECT_EQ(CurrentWindow(), TextWindow{});
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(TextScreenTest, ClearWindowFillsOnlyTheWindowInTheCurrentAttribute) {
  ShowScreen(Dots());
  SetWindow(3, 2, 6, 3);
  SetBackground(1);
  MoveCursor(3, 2);
  ClearWindow();
  EXPECT_EQ(TextPicture(Display().cells, 1, 1, 8, 4),
            "........\n"
            "..    ..\n"
            "..    ..\n"
            "........\n");
  EXPECT_EQ(Display().cells.AttributeAt(6, 3), Attribute(7, 1));
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(TextScreenTest, ShowScreenChangesOnlyTheCells) {
  SetWindow(3, 7, 77, 23);
  MoveCursor(4, 5);
  SetForeground(14);
  SetBackground(4);
  HideCursor();
  ShowScreen(Dots());
  EXPECT_EQ(backend.Shown().cells, Dots());
  EXPECT_FALSE(backend.Shown().cursorVisible);
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(CursorRow(), 11);
  EXPECT_EQ(CurrentAttribute(), 78);
  EXPECT_EQ(CurrentWindow(), (TextWindow{3, 7, 77, 23}));
  ShowCursor();
  EXPECT_TRUE(backend.Shown().cursorVisible);
}

TEST_F(TextScreenTest, AnExtendedKeyGivesZeroThenItsScanCode) {
  backend.Extended(72).Keys("HPKM").Extended(59).Key(13).Extended(0);
  const Byte expected[] = {0, 72, 72, 80, 75, 77, 0, 59, 13, 3};
  for (Byte code : expected) EXPECT_EQ(ReadKey(), code);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(TextScreenTest, ThePendingScanCodeGoesToWhoeverReadsNext) {
  backend.Extended(80).Key(13);
  EXPECT_EQ(ReadKey(), 0);
  // The field editor reads next and takes the Down arrow's 80 as typed text.
  EXPECT_EQ(ReadField(10), "P");
  backend.Extended(80).Key('x').Key(13);
  EXPECT_EQ(ReadKey(), 0);
  DropPendingKey();
  EXPECT_EQ(ReadKey(), 'x');
}

// A paste is text: a plain key read passes over it whole, a field's read
// takes it as typed.
TEST_F(TextScreenTest, AKeyReadPassesOverAPasteUnlessItTakesPastedText) {
  backend.Pasted("2\r").Key('x').Pasted("ab").Key(kEnter);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ReadKey(PastedText::AsTyped), 'a');
  EXPECT_EQ(ReadKey(PastedText::AsTyped), 'b');
  EXPECT_EQ(ReadKey(), kEnter);
  EXPECT_EQ(backend.KeysWaitedFor(), 6);
}

// Ctrl-Break: seen at the end of the next key read or console output.
TEST_F(TextScreenTest, CtrlBreakAtAKeyWritesCaretCAndEndsWith255) {
  ShowScreen(Dots());
  SetForeground(15);
  SetBackground(1);
  MoveCursor(1, 10);
  HideCursor();
  backend.Break().Keys("typed ahead");
  EXPECT_EQ(testkit::ExitCodeOf([] { ReadKey(); }), 255);
  EXPECT_EQ(RowText(backend.Shown().cells, 10, 1, 3), "^C.");
  EXPECT_EQ(backend.Shown().cells.AttributeAt(1, 10), Attribute(15, 1));
  EXPECT_EQ(backend.Shown().cells.AttributeAt(2, 10), Attribute(15, 1));
  EXPECT_EQ(backend.Shown().cursorColumn, 1);
  EXPECT_EQ(backend.Shown().cursorRow, 11);
  EXPECT_FALSE(backend.Shown().cursorVisible);
  EXPECT_TRUE(backend.ScriptDone()) << "keys typed ahead are discarded";
  EXPECT_FALSE(BreakPending());
}

TEST_F(TextScreenTest, CtrlBreakDuringOutputEndsAfterTheText) {
  MoveCursor(1, 3);
  RequestBreak();
  EXPECT_EQ(testkit::ExitCodeOf([] { WriteText("abc"); }), 255);
  EXPECT_EQ(RowText(Display().cells, 3, 1, 6), "abc^C ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(TextScreenTest, AStopRequestEndsWithItsCodeAndWritesNothing) {
  ShowScreen(Dots());
  backend.Key('a');
  RequestStop(143);
  EXPECT_EQ(testkit::ExitCodeOf([] { ReadKey(); }), 143);
  EXPECT_EQ(Display().cells, Dots());
  RequestStop(129);
  EXPECT_EQ(testkit::ExitCodeOf([] { WriteChar('x'); }), 129);
  EXPECT_FALSE(BreakPending());
}

// A wait that reads no keys asks whether the terminal is still there.
TEST_F(TextScreenTest, AClosedTerminalEndsAWaitWithoutKeysAs129AndWritesNothing) {
  ShowScreen(Dots());
  backend.Key('a');
  EXPECT_EQ(testkit::ExitCodeOf(StopIfTerminalGone), std::nullopt);
  backend.CloseTerminal();
  EXPECT_EQ(testkit::ExitCodeOf(StopIfTerminalGone), 129);
  EXPECT_EQ(Display().cells, Dots());
  EXPECT_FALSE(BreakPending());
  EXPECT_EQ(backend.KeysWaitedFor(), 0) << "asking waits for no key";
}

// The failure stop: the line goes through the console at the cursor, in the
// colours set, over what is there, and the program ends with the code.
TEST_F(TextScreenTest, AFailureStopWritesItsLineAtTheCursor) {
  struct Case {
    FailureCode code;
    const char* digits;
  };
  for (Case c : {Case{5, "005"}, Case{4, "004"}, Case{100, "100"}, Case{152, "152"}}) {
    SCOPED_TRACE(c.digits);
    SetWindow(1, 1, 80, 25);
    ShowScreen(Dots());
    SetForeground(15);
    SetBackground(1);
    MoveCursor(39, 9);
    EXPECT_EQ(testkit::ExitCodeOf([&] { IoCheck(Failure{c.code, "orblex.000"}); }), c.code);
    std::string line = RowText(Display().cells, 9, 39, 69);
    EXPECT_TRUE(std::regex_match(line, std::regex(std::string("Runtime error ") + c.digits +
                                                  " at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
        << line;
    EXPECT_EQ(RowText(Display().cells, 9, 36, 38) + RowText(Display().cells, 9, 70, 72), "......");
    EXPECT_EQ(Display().cells.AttributeAt(39, 9), Attribute(15, 1));
    EXPECT_EQ(Display().cells.AttributeAt(69, 9), Attribute(15, 1));
    // CR LF: the cursor ends at the start of the next row.
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 10);
    EXPECT_EQ(backend.Shown().cells, Display().cells) << "shown at once";
  }
}

// Presenting: the display reaches the back end when the program waits, with
// what changed since the last time.
class PresentingTest : public TextScreenTest {
 protected:
  // Records what each present was told.
  struct RecordingBackend : HeadlessBackend {
    void Present(const DisplayState& state, const ScreenChanges& changes) override {
      HeadlessBackend::Present(state, changes);
      told.push_back(changes);
    }
    std::vector<ScreenChanges> told;
  };
  void SetUp() override {
    InitTextScreen(recorder);
  }
  // Waits for a key; what the present then was told, nothing when there was
  // none (nothing had changed).
  std::optional<ScreenChanges> WaitForKey() {
    recorder.Key(' ');
    const std::size_t before = recorder.told.size();
    ReadKey();
    if (recorder.told.size() == before) return std::nullopt;
    EXPECT_EQ(recorder.told.size(), before + 1) << "one present at the key wait";
    return recorder.told.back();
  }
  ScreenChanges PresentNow() {
    std::optional<ScreenChanges> changes = WaitForKey();
    EXPECT_TRUE(changes.has_value()) << "a present at the key wait";
    return changes.value_or(ScreenChanges{});
  }
  static std::uint32_t Rows(int top, int bottom) {
    std::uint32_t rows = 0;
    for (int row = top; row <= bottom; ++row) rows |= 1u << (row - 1);
    return rows;
  }
  RecordingBackend recorder;
};

TEST_F(PresentingTest, OutputIsPresentedWhenTheProgramWaitsNotAsItIsWritten) {
  EXPECT_EQ(recorder.PresentCount(), 0) << "nothing drawn yet: the terminal keeps what it shows";
  ShowScreen(Dots());
  MoveCursor(5, 3);
  WriteText("abc");
  WriteLine();
  EXPECT_EQ(recorder.PresentCount(), 0);
  EXPECT_EQ(recorder.Shown().cells, Display().cells) << "the back end is told every change";
  const ScreenChanges changes = PresentNow();
  EXPECT_EQ(recorder.Presented().cells, Display().cells);
  EXPECT_EQ(changes.rows, ScreenChanges::kAllRows) << "a new image changes every row";
  EXPECT_EQ(changes.movedCount, 0);
  // A second wait with nothing new presents nothing.
  recorder.Key(' ');
  ReadKey();
  EXPECT_EQ(recorder.PresentCount(), 1);
}

TEST_F(PresentingTest, EachPresentTellsTheRowsChangedSinceTheLast) {
  ShowScreen(Dots());
  PresentNow();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::optional<std::uint32_t> rows;  // nothing: no present at all
  };
  const Case cases[] = {
      {"text on one row", [] { MoveCursor(10, 4); WriteText("xyz"); }, Rows(4, 4)},
      {"text that wraps onto the next row", [] { MoveCursor(79, 6); WriteText("wxyz"); }, Rows(6, 7)},
      {"a cleared window", [] { SetWindow(5, 10, 20, 12); ClearWindow(); SetWindow(1, 1, 80, 25); }, Rows(10, 12)},
      {"the same image again", [] { ShowScreen(Display().cells); }, std::nullopt},
      {"a cursor move only", [] { MoveCursor(1, 1); }, 0},
      {"the cursor hidden", [] { HideCursor(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::optional<ScreenChanges> changes = WaitForKey();
    ASSERT_EQ(changes.has_value(), c.rows.has_value());
    if (changes) {
      EXPECT_EQ(changes->rows, *c.rows);
    }
    EXPECT_EQ(recorder.Presented().cells, Display().cells);
    EXPECT_EQ(recorder.Presented().cursorVisible, Display().cursorVisible);
  }
}

TEST_F(PresentingTest, RowsThatMovedAsAWholeAreTold) {
  // A framed window: its sides are alike in every row, so its rows move
  // across the whole width.
  ImageCanvas framed(' ', Attribute(7, 0));
  framed.Fill(1, 7, 2, 23, '|', Attribute(13, 0)).Fill(78, 7, 80, 23, '|', Attribute(13, 0));
  ShowScreen(framed.Image());
  SetWindow(3, 7, 77, 23);
  PresentNow();
  MoveCursor(1, 17);
  WriteText("one");
  WriteLine();
  WriteText("two");
  WriteLine();
  WriteLine();
  ScreenChanges changes = PresentNow();
  EXPECT_EQ(changes.movedTop, 7);
  EXPECT_EQ(changes.movedBottom, 23);
  EXPECT_EQ(changes.movedCount, 3);
  EXPECT_EQ(changes.rows, Rows(7, 23));

  // A window whose sides differ from row to row moves only part of each
  // row: no move is told. Nor is one after another image.
  ShowScreen(Dots());
  SetWindow(3, 2, 6, 4);
  WriteText("abcdefghijklmnop");
  changes = PresentNow();
  EXPECT_EQ(changes.movedCount, 0);
  SetWindow(1, 1, 80, 25);
  ShowScreen(framed.Image());
  MoveCursor(1, 25);
  WriteLine();
  ShowScreen(Dots());
  changes = PresentNow();
  EXPECT_EQ(changes.movedCount, 0);

  // Moves of two different windows before one present: none is told.
  ShowScreen(framed.Image());
  PresentNow();
  SetWindow(3, 7, 77, 23);
  MoveCursor(1, 17);
  WriteLine();
  SetWindow(1, 1, 80, 25);
  MoveCursor(1, 25);
  WriteLine();
  changes = PresentNow();
  EXPECT_EQ(changes.movedCount, 0);
  EXPECT_EQ(recorder.Presented().cells, Display().cells);
}

TEST_F(PresentingTest, TheBellTheStopAndFileCallsPresentFirst) {
  ShowScreen(Dots());
  WriteText("before the bell\a");
  EXPECT_EQ(recorder.PresentCount(), 1) << "the bell sounds over what was drawn up to it";
  EXPECT_EQ(recorder.BellCount(), 1);
  WriteText("more");
  // A file call: the screen is up to date before it.
  struct stat status;
  Files().Stat(".", &status);
  EXPECT_EQ(recorder.PresentCount(), 2);
  EXPECT_EQ(recorder.Presented().cells, Display().cells);
  // The stop: what was written last is shown as the program ends.
  WriteText("last words");
  EXPECT_EQ(testkit::ExitCodeOf([] { EndProgram(7); }), 7);
  EXPECT_EQ(recorder.PresentCount(), 3);
  EXPECT_EQ(recorder.Presented().cells, Display().cells);
}

TEST_F(PresentingTest, ABackEndThatGoesAwayIsForgotten) {
  {
    HeadlessBackend passing;
    InitTextScreen(passing);
    ShowScreen(Dots());
  }
  // The text screen draws on nothing now: a file call presents nothing.
  struct stat status;
  Files().Stat(".", &status);
  InitTextScreen(recorder);
}

}  // namespace
}  // namespace orbilex
