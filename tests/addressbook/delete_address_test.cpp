#include "addressbook/delete_address.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/displays.h"
#include "testkit/headless_backend.h"
#include "console/text_screen.h"
#include "support/failure.h"
#include "testkit/data_file_fixture.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::PathExists;
using testkit::ReadFileBytes;
using testkit::ReadEntries;
using testkit::RecordBytes;
using testkit::RowText;
using testkit::WriteDataFile;

constexpr Byte kEnter = 13;
constexpr Byte kEsc = 27;
constexpr Byte kDownArrow = 80;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// The message of the box on the screen, or "" when no box is shown.
std::string BoxMessageShown(const ScreenImage& cells) {
  if (cells.CodeAt(25, 10) != 201) return "";
  return Trimmed(RowText(cells, 11, 26, 55));
}

// Hidden: the text stays in the cells, black on black.
bool IndicatorHidden(const ScreenImage& cells) {
  for (int column = 69; column <= 78; ++column)
    if (cells.AttributeAt(column, 25) != Attribute(0, 0)) return false;
  return RowText(cells, 25, 69, 78) == "Working...";
}

class DeleteAddressTest : public ::testing::Test {
 protected:
  // Runs Delete and expects it to return having used every scripted key.
  void Delete(Category category) {
    DeleteAddress(category);
    EXPECT_TRUE(keys.ScriptDone());
    EXPECT_EQ(CurrentWindow(), TextWindow{});
  }
  testkit::OperationSession session;
  HeadlessBackend& keys = session.keys;
};

TEST_F(DeleteAddressTest, ScreenIsABluePanelWithItsShadow) {
  EXPECT_EQ(testkit::ScreenText(DeleteScreen, 7, 12),
            "                                                                                \n"
            "                                                                                \n"
            "# ENTER ADDRESS TO ERASE:                                                       \n"
            "#                                                                               \n"
            "############################################################################### \n"
            "                                                                                \n");
  EXPECT_EQ(DeleteScreen.AttributeAt(1, 8), Attribute(15, 0));
  EXPECT_EQ(DeleteScreen.AttributeAt(2, 8), Attribute(15, 1));
  EXPECT_EQ(DeleteScreen.AttributeAt(80, 10), Attribute(15, 1));
  EXPECT_EQ(DeleteScreen.AttributeAt(3, 9), Attribute(15, 1));
  EXPECT_EQ(DeleteScreen.AttributeAt(1, 10), Attribute(1, 0));
  EXPECT_EQ(DeleteScreen.AttributeAt(79, 11), Attribute(1, 0));
  EXPECT_EQ(DeleteScreen.AttributeAt(80, 11), Attribute(15, 0));
  EXPECT_EQ(DeleteScreen.AttributeAt(1, 25), Attribute(15, 0));
}

// Each category writes its prefix at column 27 and takes a key of its own
// limit after it; one more character is ignored, so an address longer than
// the field cannot be deleted.
TEST_F(DeleteAddressTest, FieldFollowsThePrefixAndStopsAtTheLimit) {
  struct Case {
    Category category;
    std::string prefix;
    int typedFrom;
    int limit;
    int fieldEnd;
  };
  const Case cases[] = {
      {Category::Email, "", 27, 50, 76},
      {Category::Ftp, "ftp://", 33, 46, 78},
      {Category::Telnet, "telnet://", 36, 41, 76},
      {Category::Www, "http://", 34, 43, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::string dataFile(StorageOf(c.category).dataFile);
    const Entry tooLong{std::string(c.limit + 1, 'x'), "too long"};
    const Entry fits{std::string(c.limit, 'x'), "fits"};
    WriteDataFile(dataFile, {tooLong, fits});

    DisplayState typed;
    keys.Keys(std::string(c.limit + 1, 'x')).Then([&] { typed = Display(); }).Key(kEnter).Key(' ');
    Delete(c.category);

    EXPECT_EQ(RowText(typed.cells, 9, 27, c.typedFrom - 1), c.prefix);
    EXPECT_EQ(typed.cells.AttributeAt(27, 9), Attribute(14, 1));
    EXPECT_EQ(RowText(typed.cells, 9, c.typedFrom, c.fieldEnd), std::string(c.limit, 'x'));
    EXPECT_EQ(typed.cells.AttributeAt(c.fieldEnd, 9), Attribute(14, 1));
    EXPECT_EQ(typed.cells.CodeAt(c.fieldEnd + 1, 9), ' ');
    EXPECT_EQ(typed.cursorColumn, c.fieldEnd + 1);
    EXPECT_EQ(typed.cursorRow, 9);
    EXPECT_TRUE(typed.cursorVisible);
    EXPECT_EQ(RowText(typed.cells, 9, 3, 25), "ENTER ADDRESS TO ERASE:");

    EXPECT_EQ(BoxMessageShown(Display().cells), "ADDRESS DELETED");
    EXPECT_FALSE(Display().cursorVisible);
    EXPECT_EQ(ReadEntries(dataFile), std::vector<Entry>{tooLong});
    EXPECT_FALSE(PathExists("ORBLEX.$$$"));
  }
}

// Only an address identical to the key, byte for byte, is removed; every
// such entry goes at once, and the others keep their order.
TEST_F(DeleteAddressTest, RemovesEveryIdenticalAddressAndKeepsTheRestInOrder) {
  const Entry a{"a.org", "first"}, b{"b.org", "second"}, a2{"a.org", "again"}, c{"c.org", "third"};
  struct Case {
    const char* name;
    std::vector<Entry> stored;
    std::string typed;  // the keys, Enter or Esc included
    std::vector<Entry> kept;
    const char* message;
  };
  const Case cases[] = {
      {"duplicates go together", {a, b, a2, c}, "a.org\r", {b, c}, "ADDRESS DELETED"},
      {"letter case counts", {{"Example.com", "x"}}, "example.com\r", {{"Example.com", "x"}}, "ADDRESS NOT FOUND"},
      {"a trailing blank in the key", {{"example.com", "x"}}, "example.com \r", {{"example.com", "x"}},
       "ADDRESS NOT FOUND"},
      {"a trailing blank in the store", {{"example.com ", "x"}}, "example.com\r", {{"example.com ", "x"}},
       "ADDRESS NOT FOUND"},
      {"no partial match", {a, b}, "a.or\r", {a, b}, "ADDRESS NOT FOUND"},
      {"the prefix typed again", {{"example.com", "bare"}, {"http://example.com", "with prefix"}},
       "http://example.com\r", {{"example.com", "bare"}}, "ADDRESS DELETED"},
      {"Enter alone", {a, b, c}, "\r", {a, b, c}, "ADDRESS NOT FOUND"},
      {"Esc after typing", {a, b, c}, "a.org\x1b", {a, b, c}, "ADDRESS NOT FOUND"},
      {"Backspace corrects the key", {a, b}, "b.orh\bg\r", {a}, "ADDRESS DELETED"},
      {"the last entry", {a}, "a.org\r", {}, "ADDRESS DELETED"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WriteDataFile("orblex.003", test.stored);
    keys.Keys(test.typed).Key(' ');
    Delete(Category::Www);
    EXPECT_EQ(BoxMessageShown(Display().cells), test.message);
    EXPECT_EQ(ReadEntries("orblex.003"), test.kept);
    EXPECT_EQ(PathExists("orblex.003"), !test.kept.empty());
    EXPECT_FALSE(PathExists("ORBLEX.$$$"));
  }
}

TEST_F(DeleteAddressTest, FilesHoldWhatEachStepLeaves) {
  const Entry a{"a.org", "first"}, b{"b.org", "second"}, a2{"a.org", "again"};
  const std::string before = RecordBytes({a, b, a2});
  testkit::WriteFileBytes("orblex.001", before);

  // While the key is typed the data file is as it was and nothing else is
  // on disk; by the message the deletion is done.
  std::string dataAtPrompt, dataAtMessage;
  std::vector<std::string> namesAtPrompt, namesAtMessage;
  keys.Then([&] {
        dataAtPrompt = ReadFileBytes("orblex.001");
        namesAtPrompt = testkit::DirectoryNames();
      })
      .Keys("a.org\r")
      .Then([&] {
        dataAtMessage = ReadFileBytes("orblex.001");
        namesAtMessage = testkit::DirectoryNames();
      })
      .Key(' ');
  Delete(Category::Ftp);

  EXPECT_EQ(dataAtPrompt, before);
  EXPECT_EQ(namesAtPrompt, std::vector<std::string>{"orblex.001"});
  EXPECT_EQ(dataAtMessage, RecordBytes({b}));
  EXPECT_EQ(namesAtMessage, std::vector<std::string>{"orblex.001"});
  EXPECT_EQ(ReadFileBytes("orblex.001"), RecordBytes({b}));
}

// A category without a data file shows the no-data screen and touches no
// file, though the other categories have theirs.
TEST_F(DeleteAddressTest, MissingDataFileShowsTheNoDataScreenAndChangesNothing) {
  for (Category missing : kAllCategories) {
    SCOPED_TRACE(StorageOf(missing).dataFile);
    testkit::OperationSession fresh;
    for (Category other : kAllCategories)
      if (other != missing) WriteDataFile(StorageOf(other).dataFile, {{"a.org", "kept"}});

    DisplayState waiting;
    fresh.keys.Then([&] { waiting = Display(); }).Key(' ');
    DeleteAddress(missing);

    EXPECT_EQ(waiting.cells, NoDataScreen);
    EXPECT_EQ(fresh.keys.KeysWaitedFor(), 1);
    EXPECT_TRUE(fresh.keys.ScriptDone());
    EXPECT_TRUE(IndicatorHidden(Display().cells));
    EXPECT_FALSE(PathExists("ORBLEX.$$$"));
    EXPECT_FALSE(PathExists(StorageOf(missing).dataFile));
    const std::vector<Entry> kept{{"a.org", "kept"}};
    for (Category other : kAllCategories)
      if (other != missing) {
        EXPECT_EQ(ReadEntries(StorageOf(other).dataFile), kept);
      }
  }
}

// The file steps in their order, each marked '+' when it ran while
// "Working..." was shown: the presence test comes before the indicator, and
// every step from the test of the data file to the removal of the emptied
// one runs under it, but never the prompt or the message.
TEST_F(DeleteAddressTest, FileStepsRunInOrderUnderTheWorkingIndicator) {
  WriteDataFile("orblex.000", {{"only@example.com", "the last one"}});
  testkit::RecordingFileSystem files;
  bool shownAtPrompt = true, shownAtMessage = true;
  keys.Then([&] { shownAtPrompt = testkit::WorkingIndicatorShown(); })
      .Keys("only@example.com\r")
      .Then([&] { shownAtMessage = testkit::WorkingIndicatorShown(); })
      .Key(' ');
  Delete(Category::Email);

  EXPECT_EQ(files.ShownAtFirstCall(), false);
  EXPECT_EQ(files.Steps(), (std::vector<std::string>{"+open orblex.000", "+close orblex.000", "+open ORBLEX.NEW",
                                                     "+open orblex.000", "+close orblex.000", "+close ORBLEX.NEW",
                                                     "+delete orblex.000", "+delete ORBLEX.NEW"}));
  EXPECT_EQ(files.OpenFiles(), 0);
  EXPECT_FALSE(shownAtPrompt);
  EXPECT_FALSE(shownAtMessage);
  EXPECT_TRUE(IndicatorHidden(Display().cells));
}

// An extended key dismisses the message with its first code; the second is
// left for whoever reads next (the category menu).
TEST_F(DeleteAddressTest, ExtendedKeyLeavesItsSecondCodeForTheMenu) {
  WriteDataFile("orblex.002", {{"bbs.example.org", "board"}});
  keys.Keys("nothing\r").Extended(kDownArrow);
  Delete(Category::Telnet);
  EXPECT_EQ(BoxMessageShown(Display().cells), "ADDRESS NOT FOUND");
  int waited = keys.KeysWaitedFor();
  EXPECT_EQ(ReadKey(), kDownArrow);
  EXPECT_EQ(keys.KeysWaitedFor(), waited);
}

TEST_F(DeleteAddressTest, RemovingTheLastEntryLeavesNoDataForTheNextDelete) {
  WriteDataFile("orblex.003", {{"example.com", "site"}});
  keys.Keys("example.com\r").Key(kEsc);
  Delete(Category::Www);
  EXPECT_FALSE(PathExists("orblex.003"));

  DisplayState waiting;
  keys.Then([&] { waiting = Display(); }).Key(' ');
  Delete(Category::Www);
  EXPECT_EQ(waiting.cells, NoDataScreen);
  EXPECT_FALSE(PathExists("ORBLEX.$$$"));
}

// A file the copy cannot read whole, or cannot open for writing, stops the
// program before the prompt, with the data file as it was.
TEST_F(DeleteAddressTest, UnreadableDataFileStopsBeforeThePrompt) {
  const std::string two = RecordBytes({{"a.org", "one"}, {"b.org", "two"}});
  struct Case {
    const char* name;
    std::string bytes;
    bool readOnly;
    FailureCode code;
  };
  const Case cases[] = {
      {"no record", "", false, 100},
      {"a partial last record", two + std::string(16, 'z'), false, 100},
      {"read-only", two, true, 5},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testkit::OperationSession fresh;
    testkit::WriteFileBytes("orblex.000", test.bytes);
    if (test.readOnly) ::chmod("orblex.000", 0444);

    EXPECT_EQ(testkit::ExitCodeOf([] { DeleteAddress(Category::Email); }), test.code);
    EXPECT_EQ(fresh.keys.KeysWaitedFor(), 0);
    EXPECT_EQ(ReadFileBytes("orblex.000"), test.bytes);
    EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{"orblex.000"});
  }
}

}  // namespace
}  // namespace orbilex
