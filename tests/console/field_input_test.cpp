#include "console/field_input.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_picture.h"
#include "testkit/screen_text.h"

namespace orbilex {
namespace {

using testkit::RowText;
using testkit::TextPicture;

constexpr Byte kBackspace = 8;
constexpr Byte kEnter = 13;
constexpr Byte kEsc = 27;
constexpr Byte kUp = 72;

class FieldInputTest : public testkit::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetLineInput();  // as at start-up: no test recalls another's line
    ShowScreen(ImageCanvas('.', Attribute(7, 0)).Image());
    MoveCursor(1, 5);
  }
  std::string Row(int first, int last) const { return RowText(Display().cells, 5, first, last); }
  int CursorColumn() const { return Display().cursorColumn; }
  int CursorRow() const { return Display().cursorRow; }
};

TEST_F(FieldInputTest, AFullFieldIgnoresCharactersUntilBackspaceFreesOne) {
  backend.Keys(std::string(48, 'a')).Keys("bc").Key(kBackspace).Key('z').Key('y').Key(kEnter);
  EXPECT_EQ(ReadField(48), std::string(47, 'a') + "z");
  EXPECT_EQ(Row(1, 50), std::string(47, 'a') + "z..");
  EXPECT_EQ(CursorColumn(), 49);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(FieldInputTest, APasteGoesInAsTypedUpToTheFieldsLimit) {
  // Typed and pasted text mix; what does not fit is cut off, and only the
  // typed Enter ends the field.
  backend.Key('>').Pasted("www.example.org/a-longer-path").Key(kBackspace).Key('!').Key(kEnter);
  EXPECT_EQ(ReadField(12), ">www.exampl!");
  EXPECT_EQ(Row(1, 13), ">www.exampl!.");
  EXPECT_TRUE(backend.ScriptDone());

  // The search line takes a paste as well, up to its 126 characters.
  MoveCursor(1, 10);
  backend.Pasted(std::string(130, 'p')).Key(kEnter);
  EXPECT_EQ(ReadLine(), std::string(126, 'p'));
}

TEST_F(FieldInputTest, EscReturnsNothingWhateverWasTyped) {
  backend.Keys("abc").Key(kEsc);
  EXPECT_EQ(ReadField(10), "");
  EXPECT_EQ(Row(1, 4), "abc.") << "the echo stays on the screen";
  backend.Key(kEnter);
  EXPECT_EQ(ReadField(10), "");
}

TEST_F(FieldInputTest, BackspaceOnAnEmptyFieldWritesNothing) {
  MoveCursor(10, 5);
  backend.Key(kBackspace).Key(kBackspace).Key(kEnter);
  EXPECT_EQ(ReadField(5), "");
  EXPECT_EQ(Row(1, 12), "............");
  EXPECT_EQ(CursorColumn(), 10);
}

TEST_F(FieldInputTest, AnExtendedKeyIsStoredAsTwoCodes) {
  backend.Key('a').Extended(kUp).Key('b').Key(kEnter);
  EXPECT_EQ(ReadField(10), std::string("a\0Hb", 4));
  EXPECT_EQ(Row(1, 5), "a Hb.");
  EXPECT_EQ(Display().cells.CodeAt(2, 5), 0);
  // Each of the two codes takes its own Backspace.
  MoveCursor(1, 6);
  backend.Extended(kUp).Key(kBackspace).Key(kBackspace).Key('c').Key(kEnter);
  EXPECT_EQ(ReadField(10), "c");
  EXPECT_EQ(RowText(Display().cells, 6, 1, 3), "c .");
}

TEST_F(FieldInputTest, ControlCodesAreTakenAndEchoedThroughTheConsole) {
  MoveCursor(4, 5);
  backend.Key(7).Key(10).Key('x').Key(kEnter);
  EXPECT_EQ(ReadField(10), "\a\nx");
  EXPECT_EQ(backend.BellCount(), 1);
  EXPECT_EQ(RowText(Display().cells, 6, 3, 6), ".x..");
}

// Echo wraps at the window's right column; erasing does not go back up, so
// the last character of the row above stays on the screen.
TEST_F(FieldInputTest, ErasingAcrossTheWrapStopsAtTheLeftColumn) {
  for (bool line : {false, true}) {
    SCOPED_TRACE(line ? "ReadLine" : "ReadField");
    SetWindow(1, 1, 80, 25);
    ShowScreen(ImageCanvas('.', Attribute(7, 0)).Image());
    SetWindow(3, 4, 8, 6);
    backend.Keys("abcdefg").Key(kBackspace).Key(kBackspace).Key(kEnter);
    EXPECT_EQ(line ? ReadLine() : ReadField(20), "abcde");
    EXPECT_EQ(TextPicture(Display().cells, 2, 4, 9, 6),
              ".abcdef.\n"
              ". ......\n"
              "........\n");
  }
}

// The line input of the search prompt.
constexpr Byte kCtrlD = 4;
constexpr Byte kCtrlF = 6;

TEST_F(FieldInputTest, ALineHoldsAtMost126Characters) {
  std::string full;
  for (int i = 0; i < 126; ++i) full.push_back(static_cast<char>('!' + i % 90));
  backend.Keys(full).Key('X').Key(kEnter);
  EXPECT_EQ(ReadLine(), full);
  // 126 echoed codes from column 1 of row 5 end at column 46 of row 6; the
  // ignored key is not echoed, and Enter moves to the next row.
  EXPECT_EQ(RowText(Display().cells, 6, 46, 47), std::string(1, full.back()) + ".");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 7);
}

TEST_F(FieldInputTest, EraseKeysNeverEndTheLine) {
  struct Case {
    const char* name;
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"Esc erases the whole line", "abc\x1b", ""},
      {"Ctrl-A erases the whole line", "abc\x01xy", "xy"},
      {"Backspace erases one", "abc\bd", "abd"},
      {"Ctrl-S erases one", "abc\x13\x13", "a"},
      {"erasing an empty line does nothing", "\b\x1b\x01ok", "ok"},
      {"Tab and Ctrl-Z are ignored", "a\tb\x1a", "ab"},
  };
  int row = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveCursor(1, row);
    backend.Keys(c.keys).Key(kEnter);
    EXPECT_EQ(ReadLine(), c.result);
    // What is left on the screen is the result, the erased cells blank.
    EXPECT_EQ(RowText(Display().cells, row, 1, static_cast<int>(c.result.size())), c.result);
    EXPECT_EQ(CursorRow(), row + 1);
    row += 2;
  }
}

TEST_F(FieldInputTest, ExtendedKeysDoNothingInALine) {
  backend.Key('a').Extended(kUp).Extended(59).Key('b').Key(kEnter);
  EXPECT_EQ(ReadLine(), "ab");
  EXPECT_EQ(Row(1, 3), "ab.");
  // A scan code left pending by an earlier reader is dropped too.
  backend.Extended(80);
  EXPECT_EQ(ReadKey(), 0);
  backend.Key('c').Key(kEnter);
  EXPECT_EQ(ReadLine(), "c");
}

TEST_F(FieldInputTest, RecallCopiesThePreviousLine) {
  backend.Keys("ftp").Key(kEnter);
  EXPECT_EQ(ReadLine(), "ftp");
  // Ctrl-F recalls all of it, and no further than its end.
  MoveCursor(1, 10);
  backend.Key(kCtrlF).Key(kCtrlF).Key(kCtrlD).Key(kEnter);
  EXPECT_EQ(ReadLine(), "ftp");
  EXPECT_EQ(RowText(Display().cells, 10, 1, 4), "ftp.");
  // Ctrl-D recalls one character.
  MoveCursor(1, 12);
  backend.Key(kCtrlD).Key(kEnter);
  EXPECT_EQ(ReadLine(), "f");
  EXPECT_EQ(RowText(Display().cells, 12, 1, 2), "f.");
}

TEST_F(FieldInputTest, RecallGoesOnFromWhereTheNewLineStands) {
  backend.Keys("abcdef").Key(kEnter).Keys("xy").Key(kCtrlF).Key(kEnter);
  EXPECT_EQ(ReadLine(), "abcdef");
  EXPECT_EQ(ReadLine(), "xycdef");
}

TEST_F(FieldInputTest, RecallBringsBackWhatWasJustErased) {
  backend.Keys("abc").Key(kBackspace).Key(kBackspace).Key(kBackspace).Key(kCtrlF).Key(kEnter);
  EXPECT_EQ(ReadLine(), "abc");
  EXPECT_EQ(Row(1, 4), "abc.");
  // An empty line leaves only its line end to recall, which stops recall.
  backend.Key(kEnter).Key(kCtrlF).Key(kCtrlD).Key(kEnter);
  EXPECT_EQ(ReadLine(), "");
  EXPECT_EQ(ReadLine(), "");
}

TEST_F(FieldInputTest, TheFirstLineOfARunHasNothingToRecall) {
  backend.Key(kCtrlF).Key(kCtrlD).Key('z').Key(kEnter);
  EXPECT_EQ(ReadLine(), "z");
  EXPECT_EQ(Row(1, 2), "z.");
}

}  // namespace
}  // namespace orbilex
