/*
 * Runs the address list viewer on small data files with a scripted keyboard and checks the text,
 * colours and window state it produces. A session comes first in each test, then any data file and
 * keys, and the viewer runs last, since its waits are answered from the queued script. Callbacks
 * queued between keys copy the screen at that moment, because later output scrolls or overwrites
 * it. WindowRows reads the list area back as trimmed rows, and Block, kPrompt and operator+ build
 * the expected rows in the same shape.
 */
#include "addressbook/view_address_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "addressbook/displays.h"
#include "console/text_screen.h"
#include "testkit/data_file_fixture.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::ExitCodeOf;
using testkit::ReadFileBytes;
using testkit::RecordBytes;
using testkit::RowText;
using testkit::WriteDataFile;
using Rows = std::vector<std::string>;

// The 17 rows of the list window, columns 3 to 77, without trailing blanks.
Rows WindowRows() {
  Rows rows;
  for (int row = 7; row <= 23; ++row) {
    std::string text = RowText(Display().cells, row, 3, 77);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased and compares equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// Four rows per entry, the two empty ones included, so three entries and the four-row prompt fill
// 16 of the 17 window rows.
Rows Block(const std::string& address, const std::string& description) {
  return {"ADDRESS: " + address, "DESCRIPTION: " + description, "", ""};
}

// The left operand is taken by value, so shared constants such as kPrompt stay unchanged when they
// start a sum.
Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Rows kPrompt = {"Press Spacebar For More Entries", "Press ESC To Return To Menu...", "", ""};

const std::vector<Entry> kFourEntries = {
    {"four.example", "newest"}, {"three.example", "third"}, {"two.example", "second"}, {"one.example", "oldest"}};

// The count must lie between 0 and 4, the size of kFourEntries; 0 gives a data file without
// records.
std::vector<Entry> FirstOf(int count) { return {kFourEntries.begin(), kFourEntries.begin() + count}; }

TEST(ViewAddressList, PagesThreeEntriesAtATimeWithoutClearingTheWindow) {
  testkit::OperationSession s;
  WriteDataFile("orblex.003", kFourEntries);
  Rows firstPage, secondPage, finished;
  Byte labelAttribute = 0, valueAttribute = 0, promptAttribute = 0;
  s.keys.Then([&] {
    firstPage = WindowRows();
    labelAttribute = Display().cells.AttributeAt(3, 7);
    // "ADDRESS: " is nine characters from column 3, so the value starts at column 12. The prompt
    // follows three blocks of four rows, at row 7 + 12 = 19.
    valueAttribute = Display().cells.AttributeAt(12, 7);
    promptAttribute = Display().cells.AttributeAt(3, 19);
  });
  s.keys.Key(' ').Then([&] { secondPage = WindowRows(); });
  s.keys.Key('x').Then([&] { finished = WindowRows(); });
  s.keys.Key(27);

  ViewAddressList(Category::Www);

  EXPECT_EQ(firstPage, Block("http://four.example", "newest") + Block("http://three.example", "third") +
                           Block("http://two.example", "second") + kPrompt + Rows{""});
  // The last entry and its prompt scroll in under the previous page's end.
  EXPECT_EQ(secondPage, Block("http://two.example", "second") + kPrompt +
                            Block("http://one.example", "oldest") + kPrompt + Rows{""});
  // "Finished." goes on the blank last row and its line end scrolls the window by one: the top row
  // drops out, 15 rows remain, and the new line and a blank one make 17 again.
  EXPECT_EQ(finished, Rows(secondPage.begin() + 1, secondPage.end() - 1) + Rows({"Finished.", ""}));
  EXPECT_EQ(labelAttribute, Attribute(12, 0));
  EXPECT_EQ(valueAttribute, Attribute(10, 0));
  EXPECT_EQ(promptAttribute, Attribute(14, 0));
  EXPECT_EQ(CurrentWindow(), TextWindow{});
  EXPECT_TRUE(s.keys.ScriptDone());
}

TEST(ViewAddressList, HeadingAndPrefixDependOnTheCategory) {
  struct Case {
    Category category;
    const char* rowFour;  // columns 26 to 56
    const char* addressLine;
  } cases[] = {
      {Category::Email, " E-Mail Database Address List  ", "ADDRESS: someone@example.org"},
      {Category::Ftp, "  FTP Database Address List    ", "ADDRESS: ftp://someone@example.org"},
      {Category::Telnet, "  TELNET Database Address List ", "ADDRESS: telnet://someone@example.org"},
      {Category::Www, "  WWW Database Address List    ", "ADDRESS: http://someone@example.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rowFour);
    testkit::OperationSession s;
    WriteDataFile(StorageOf(c.category).dataFile, {{"someone@example.org", "d"}});
    ScreenImage shown;
    // Esc at the first wait ends the run, so the copy is taken just before it, while the list is
    // on the screen.
    s.keys.Then([&] { shown = Display().cells; }).Key(27);

    ViewAddressList(c.category);

    EXPECT_EQ(RowText(shown, 2, 2, 79), std::string(33, ' ') + "The Orbilex" + std::string(34, ' '));
    EXPECT_EQ(RowText(shown, 3, 37, 41), "v1.5 ");
    EXPECT_EQ(RowText(shown, 4, 2, 25), std::string(24, ' '));
    EXPECT_EQ(RowText(shown, 4, 26, 56), c.rowFour);
    EXPECT_EQ(RowText(shown, 4, 57, 79), std::string(23, ' '));
    // The row comes back padded to 75 columns, so only as many characters as the expected line has
    // are compared.
    EXPECT_EQ(RowText(shown, 7, 3, 77).substr(0, std::string(c.addressLine).size()), c.addressLine);
    // The frame stays where the image drew it.
    EXPECT_EQ(shown.CodeAt(1, 5), 195);
    EXPECT_EQ(shown.CodeAt(80, 24), 179);
    EXPECT_EQ(shown.AttributeAt(80, 24), Attribute(13, 0));
    EXPECT_EQ(shown.AttributeAt(38, 3), Attribute(15, 0));
  }
}

// An extended key arrives as two codes, 0 and then the scan code, and each answers one wait. With
// four entries, Extended(72) therefore passes the first page with 0 and the second with 72,
// leaving 13 for the wait after "Finished.". Three entries fill one page exactly and no empty
// second page follows.
TEST(ViewAddressList, EscLeavesAtOnceAndEveryOtherKeyGoesOn) {
  struct Case {
    const char* what;
    int entries;
    std::function<void(HeadlessBackend&)> keys;
    bool finished;
  } cases[] = {
      {"Esc at a full last page", 3, [](HeadlessBackend& k) { k.Key(27); }, false},
      {"space at a full last page", 3, [](HeadlessBackend& k) { k.Key(' ').Key(' '); }, true},
      {"one extended key answers both waits", 3, [](HeadlessBackend& k) { k.Extended(80); }, true},
      {"Esc at the second page", 4, [](HeadlessBackend& k) { k.Key(' ').Key(27); }, false},
      {"extended key, then a second page", 4, [](HeadlessBackend& k) { k.Extended(72).Key(13); }, true},
      {"a single entry", 1, [](HeadlessBackend& k) { k.Key('q').Key(27); }, true},
      {"a data file with no record", 0, [](HeadlessBackend& k) { k.Key(' ').Key(' '); }, true},
      {"Esc on a data file with no record", 0, [](HeadlessBackend& k) { k.Key(27); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::OperationSession s;
    WriteDataFile("orblex.001", FirstOf(c.entries));
    c.keys(s.keys);
    testkit::RecordingFileSystem files;

    ViewAddressList(Category::Ftp);

    bool finishedShown = false;
    for (const std::string& row : WindowRows()) finishedShown |= row == "Finished.";
    EXPECT_EQ(finishedShown, c.finished);
    EXPECT_TRUE(s.keys.ScriptDone());
    // Both ways out, by Esc and after "Finished.", must leave no file open.
    EXPECT_EQ(files.OpenFiles(), 0);
    EXPECT_EQ(CurrentWindow(), TextWindow{});
    EXPECT_EQ(ReadFileBytes("orblex.001"), RecordBytes(FirstOf(c.entries)));
  }
}

TEST(ViewAddressList, ADataFileWithNoRecordShowsOnlyThePromptInWhite) {
  testkit::OperationSession s;
  WriteDataFile("orblex.002", {});
  Rows page;
  s.keys.Then([&] { page = WindowRows(); }).Key(' ').Key(' ');

  ViewAddressList(Category::Telnet);

  EXPECT_EQ(page, kPrompt + Rows(13, ""));
  EXPECT_EQ(WindowRows(), kPrompt + Rows{"Finished."} + Rows(12, ""));
  // The prompt is yellow, 14, after listed entries, but here both it and "Finished." at row 7 + 4
  // = 11 are white, 15.
  EXPECT_EQ(Display().cells.AttributeAt(3, 7), Attribute(15, 0));
  EXPECT_EQ(Display().cells.AttributeAt(3, 11), Attribute(15, 0));
}

TEST(ViewAddressList, WithoutADataFileShowsTheNoDataScreen) {
  testkit::OperationSession s;
  s.keys.Key(' ');
  ViewAddressList(Category::Email);
  EXPECT_EQ(Display().cells, NoDataScreen);
  EXPECT_TRUE(s.keys.ScriptDone());
  // Viewing a category without a data file must not create one.
  EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{});
}

TEST(ViewAddressList, LongValuesWrapInsideTheWindow) {
  testkit::OperationSession s;
  std::string address(70, 'a');
  // The label and prefix take 18 columns, so 57 characters of the address fill the 75-column row
  // and exactly these last 13 wrap to the next.
  address.replace(57, 13, "END-OF-VALUE!");
  std::string description(62, 'd');  // with its label exactly 75 columns
  WriteDataFile("orblex.002", {{address, description}});
  s.keys.Key(27);

  ViewAddressList(Category::Telnet);

  std::string first = "ADDRESS: telnet://" + address;
  // The description fills its row to the last column, which already moves the cursor down, so its
  // line end adds a third blank row.
  EXPECT_EQ(WindowRows(), Rows({first.substr(0, 75), first.substr(75), "DESCRIPTION: " + description, "", "", ""}) +
                              kPrompt + Rows(7, ""));
  // Nothing of the wrapped line lands outside the window.
  EXPECT_EQ(RowText(Display().cells, 7, 78, 80), "  ?");
  EXPECT_EQ(RowText(Display().cells, 8, 1, 2), "? ");
}

TEST(ViewAddressList, ControlBytesInStoredTextActOnlyAsConsoleOutput) {
  testkit::OperationSession s;
  // The literal is split after \x07 and \x08 because a hex escape would otherwise take the
  // following C or D as another digit.
  WriteDataFile("orblex.000", {{"x@y", "A\x1b[2JB\x07" "C\x08" "D\rE\nF"}});
  s.keys.Key(27);

  ViewAddressList(Category::Email);

  // ESC is a cell like any other; 7 rings, 8 steps back, 13 returns to the
  // window's left column, 10 moves down one row.
  EXPECT_EQ(Display().cells.CodeAt(17, 8), 27);
  // D overwrites C after the step back, and E overwrites the label's first letter after the
  // return. The line feed keeps the column, so F lands at column 4 of the next row. RowText shows
  // code 27 as a question mark.
  EXPECT_EQ(RowText(Display().cells, 8, 3, 22), "EESCRIPTION: A?[2JBD");
  EXPECT_EQ(RowText(Display().cells, 9, 3, 5), " F ");
  EXPECT_EQ(s.keys.BellCount(), 1);
  EXPECT_EQ(WindowRows()[4], "");
  // The stored line feed pushes the prompt one row lower, from index 4 to 5.
  EXPECT_EQ(WindowRows()[5], kPrompt[0]);
}

TEST(ViewAddressList, StopsWhereTheDataFileCannotBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
    bool readOnly;
    int code;
    Rows window;
  } cases[] = {
      {"partial record", RecordBytes(FirstOf(2)) + std::string(16, 'x'), false, kReadPastEnd,
       Block("http://four.example", "newest") + Block("http://three.example", "third")},
      {"read-only", RecordBytes(FirstOf(2)), true, kAccessDenied, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::OperationSession s;
    testkit::WriteFileBytes("orblex.003", c.bytes);
    if (c.readOnly) ::chmod("orblex.003", 0444);

    EXPECT_EQ(ExitCodeOf([] { ViewAddressList(Category::Www); }), c.code);

    Rows window = WindowRows();
    // Only the leading rows named in the case are compared; complete records before the partial
    // one are still shown.
    EXPECT_EQ(Rows(window.begin(), window.begin() + static_cast<long>(c.window.size())), c.window);
    // The failure ends the run before any prompt waits for a key, so none is scripted.
    EXPECT_EQ(s.keys.KeysWaitedFor(), 0);
    EXPECT_EQ(ReadFileBytes("orblex.003"), c.bytes);
  }
}

}  // namespace
}  // namespace orbilex
