/*
 * Runs SearchForAddress from its prompt to its return on scripted keys and checks the screen,
 * cursor, exit code and data file it leaves. The Search helper types a text, and its callback then
 * notes what stands on the screen at each wait and queues the next answer, so a search with any
 * number of hits runs to its end. Tests that need another ending, such as Esc, an extended key or
 * a stop of the program, script the keys themselves. Keys must be queued before the call, because
 * it returns only when the search is over; a callback may add more while it runs. Loops that
 * create their own session do so before writing data files and pass on that session's keys.
 */
#include "addressbook/search_for_address.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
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
using testkit::RecordBytes;
using testkit::RowText;
using testkit::WriteDataFile;

constexpr Byte kEsc = 27;
// A control key's code is its letter's place in the alphabet: D is 4 and F is 6.
constexpr Byte kCtrlD = 4;
constexpr Byte kCtrlF = 6;
// The second of the two codes an extended key sends; Extended puts the first one before it.
constexpr Byte kDownArrow = 80;

// Removes the blanks that fill a screen row to its right edge, so that a hit compares equal to the
// bare address; a text of blanks alone becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Entries e1, e2, ... with the given descriptions.
std::vector<Entry> Described(const std::vector<std::string>& descriptions) {
  std::vector<Entry> entries;
  // The number is taken before the entry is added, so the first address is e1. Tests tell from
  // these addresses which records were hit, and in what order.
  for (const std::string& description : descriptions)
    entries.push_back({"e" + std::to_string(entries.size() + 1), description});
  return entries;
}

// What one search showed after its prompt.
struct SearchSeen {
  std::vector<std::string> hits;  // each hit's address line, prefix included
  DisplayState atFirstHit;
  int finishedRow = 0;  // 0 when "Finished." never came
};

// Gives each test a session whose keys answer the program. A test that loops with a fresh session
// must use the static Search, since the other overload queues its keys on the fixture's own
// session.
class SearchForAddressTest : public ::testing::Test {
 protected:

  // Answers every wait after the typed keys with a blank: at a hit it notes
  // the address of the block just written (the nearest address line above
  // the cursor), at "Finished." the row it stands on.
  SearchSeen Search(Category category, std::string_view typed) { return Search(keys, category, typed); }
  static SearchSeen Search(HeadlessBackend& keys, Category category, std::string_view typed) {
    SearchSeen seen;
    // The callback captures itself by reference, so it has to outlive the script. It does, because
    // SearchForAddress uses up the script before this function returns, which the ScriptDone check
    // confirms.
    std::function<void()> answer = [&] {
      const DisplayState& shown = Display();
      // Both kinds of wait look the same to the script, so the text above the cursor tells them
      // apart. Here only one blank is queued and no further callback, which ends the chain.
      if (RowText(shown.cells, shown.cursorRow - 1, 3, 11) == "Finished.") {
        seen.finishedRow = shown.cursorRow - 1;
        keys.Key(' ');
        return;
      }
      // Must come before the hit is added, since the empty list is what marks the first hit.
      if (seen.hits.empty()) seen.atFirstHit = shown;
      // The distance from the cursor up to the address line varies, because a long description
      // wraps onto more rows. Searching upwards finds the newest block even with older ones above
      // it; row 7 is the window's top row and ends the search.
      int row = shown.cursorRow - 1;
      while (row > 7 && RowText(shown.cells, row, 3, 16) != "ADDRESS     : ") --row;
      // The label fills columns 3 to 16, so the address starts at 17 and may run to the window's
      // last column, 77.
      seen.hits.push_back(Trimmed(RowText(shown.cells, row, 17, 77)));
      keys.Key(' ').Then(answer);
    };
    keys.Keys(typed).Key('\r').Then(answer);
    SearchForAddress(category);
    EXPECT_TRUE(keys.ScriptDone());
    // However the scan went, the search must give back the full default window and a hidden
    // cursor, or the next screen would be written into the results window.
    EXPECT_EQ(CurrentWindow(), TextWindow{});
    EXPECT_FALSE(Display().cursorVisible);
    return seen;
  }

  // Declared before keys, because members are initialised in this order and keys refers into the
  // session.
  testkit::OperationSession session;
  HeadlessBackend& keys = session.keys;
};

TEST_F(SearchForAddressTest, PromptAsksForACaseSensitiveText) {
  WriteDataFile("orblex.000", {{"a@example.com", "Mirror"}});
  DisplayState typing;
  // Takes the picture halfway through the typing. Search then adds the remaining "rror" and Enter,
  // so the text searched for is "Mirror".
  keys.Keys("Mi").Then([&] { typing = Display(); });
  Search(Category::Email, "rror");

  EXPECT_EQ(testkit::ScreenText(typing.cells, 7, 13),
            "                                                                                \n"
            "                                                                                \n"
            "# ENTER DESCRIPTION STRING TO SEARCH FOR                  (Case Sensitive)      \n"
            "# >> Mi                                                                         \n"
            "#                                                                               \n"
            "############################################################################### \n"
            "                                                                                \n");
  // The text comparison above sees characters only, so colours are checked cell by cell. Column 80
  // of row 11 looks blank there, yet it belongs to the coloured box.
  EXPECT_EQ(typing.cells.AttributeAt(1, 8), Attribute(15, 0));
  EXPECT_EQ(typing.cells.AttributeAt(2, 8), Attribute(15, 1));
  EXPECT_EQ(typing.cells.AttributeAt(80, 11), Attribute(15, 1));
  EXPECT_EQ(typing.cells.AttributeAt(1, 11), Attribute(1, 0));
  EXPECT_EQ(typing.cells.AttributeAt(59, 9), Attribute(15, 1));
  EXPECT_EQ(typing.cells.AttributeAt(6, 10), Attribute(15, 1));
  EXPECT_EQ(typing.cells.AttributeAt(80, 12), Attribute(15, 0));
  // The input starts in column 6, so after the two letters of "Mi" the cursor waits in column 8.
  EXPECT_EQ(typing.cursorColumn, 8);
  EXPECT_EQ(typing.cursorRow, 10);
  EXPECT_TRUE(typing.cursorVisible);
}

// Each category finds its own file, shows its own title (E-Mail keeps the
// image's) and writes its prefix before the address.
TEST_F(SearchForAddressTest, HitBlockAndTitlePerCategory) {
  struct Case {
    Category category;
    std::string titleRow;  // columns 26 to 57 of row 4
    std::string prefix;
  };
  const Case cases[] = {
      {Category::Email, "E-Mail Database Search Results  ", ""},
      {Category::Ftp, "  FTP Database Search Results   ", "ftp://"},
      {Category::Telnet, " TELNET Database Search Results ", "telnet://"},
      {Category::Www, " WWW Database Search Results    ", "http://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleRow);
    testkit::OperationSession fresh;
    // The first record must not match, so the hit also shows that the scan goes past a miss.
    const std::vector<Entry> stored{{"other.example", "nothing here"}, {"host.example", "Mirror of everything"}};
    WriteDataFile(StorageOf(c.category).dataFile, stored);

    SearchSeen seen = Search(fresh.keys, c.category, "Mirror");

    EXPECT_EQ(seen.hits, std::vector<std::string>{c.prefix + "host.example"});
    const ScreenImage& shown = seen.atFirstHit.cells;
    EXPECT_EQ(RowText(shown, 2, 35, 45), "The Orbilex");
    EXPECT_EQ(RowText(shown, 3, 36, 41), " v1.5 ");
    EXPECT_EQ(RowText(shown, 4, 26, 57), c.titleRow);
    EXPECT_EQ(shown.AttributeAt(38, 3), Attribute(15, 0));
    EXPECT_EQ(shown.AttributeAt(30, 4), Attribute(15, 0));
    // The frame's characters appear as question marks in ScreenText, so the corner is checked by
    // its code.
    EXPECT_EQ(shown.CodeAt(1, 1), 218);
    EXPECT_EQ(shown.AttributeAt(1, 1), Attribute(9, 0));
    // The padding shrinks as the prefix grows, to keep the right frame in column 80: 2 columns of
    // frame and margin, 14 of label, 12 of host name and 51 shared by prefix and blanks make 79.
    EXPECT_EQ(testkit::ScreenText(shown, 6, 14),
              "?                                                                              ?\n"
              "? ADDRESS     : " + c.prefix + "host.example" + std::string(51 - c.prefix.size(), ' ') + "?\n" +
              "? DESCRIPTION : Mirror of everything                                           ?\n"
              "?                                                                              ?\n"
              "? Press Any Key To Continue Search                                             ?\n"
              "? Press ESC To Return To Menu...                                               ?\n"
              "?                                                                              ?\n"
              "?                                                                              ?\n"
              "?                                                                              ?\n");
    EXPECT_EQ(shown.AttributeAt(3, 7), Attribute(12, 0));
    EXPECT_EQ(shown.AttributeAt(17, 7), Attribute(10, 0));
    EXPECT_EQ(shown.AttributeAt(3, 8), Attribute(12, 0));
    EXPECT_EQ(shown.AttributeAt(17, 8), Attribute(10, 0));
    EXPECT_EQ(shown.AttributeAt(3, 10), Attribute(14, 0));
    EXPECT_EQ(shown.AttributeAt(3, 11), Attribute(14, 0));
    EXPECT_EQ(seen.atFirstHit.cursorColumn, 3);

    // A block takes seven rows, its two closing empty lines included, so one that starts in row 7
    // puts "Finished." in row 14.
    EXPECT_EQ(seen.finishedRow, 14);
    EXPECT_EQ(Display().cells.AttributeAt(3, 14), Attribute(14, 0));
    // Searching must leave the stored records unchanged.
    EXPECT_EQ(testkit::ReadEntries(StorageOf(c.category).dataFile), stored);
  }
}

TEST_F(SearchForAddressTest, FindsTheTextInDescriptionsOnlyExactlyAsTyped) {
  struct Case {
    const char* name;
    std::vector<Entry> stored;
    std::string typed;
    std::vector<std::string> hits;
  };
  // The match is a plain substring test on the description. For "search " the record "the search"
  // fails, because it ends without a blank, while "research  tools" matches from its third letter.
  // The near misses in "abcabcabd" check that a partial match does not make the scan skip the real
  // one.
  const Case cases[] = {
      {"lower case finds only lower case", Described({"Web Mail service", "webmail"}), "mail", {"http://e2"}},
      {"upper case finds only upper case", Described({"Web Mail service", "webmail"}), "Mail", {"http://e1"}},
      {"a trailing blank must match a blank", Described({"search engine", "the search", "research  tools"}),
       "search ", {"http://e1", "http://e3"}},
      {"blanks inside the text", Described({"Mirror of everything", "Mirror  of"}), "r of", {"http://e1"}},
      {"an address is not searched", {{"findme.org", "a site"}}, "findme", {}},
      {"nor the prefix", {{"findme.org", "a site"}, {"docs.org", "see http docs"}}, "http", {"http://docs.org"}},
      {"an empty text finds nothing", Described({"anything", ""}), "", {}},
      {"a text as long as the description", Described({std::string(70, 'a')}), std::string(70, 'a'),
       {"http://e1"}},
      {"a text longer than any description", Described({std::string(70, 'a')}), std::string(71, 'a'), {}},
      {"every hit, in file order", Described({"a1", "b", "a2", "a3", "a4"}), "a",
       {"http://e1", "http://e3", "http://e4", "http://e5"}},
      {"at the very end, after near misses", Described({"abcabcabd", "abcabcab", "abdabc"}), "abd",
       {"http://e1", "http://e3"}},
      {"codes above 127 match only themselves", Described({"caf\x82 cr\x8ame", "cafe", "caf\x90"}), "f\x82",
       {"http://e1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WriteDataFile("orblex.003", test.stored);
    SearchSeen seen = Search(Category::Www, test.typed);
    EXPECT_EQ(seen.hits, test.hits);
    // A row of 0 would mean the scan ended early, which an empty hit list alone could not tell
    // from a search without hits.
    EXPECT_NE(seen.finishedRow, 0);
  }
}

// "Finished." follows the last block's two empty lines, or stands at the
// window's top-left cell when nothing was found; long lines wrap.
TEST_F(SearchForAddressTest, FinishedStandsBelowTheLastBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> descriptions;
    std::string typed;
    int finishedRow;
  };
  // The window is 75 columns wide and the description label takes 14. With 61 characters the line
  // is exactly full and already costs an extra row, just as 84 columns do, hence 15 for both.
  // Three blocks of seven rows from row 7 would put "Finished." in row 28, so the window scrolls
  // and it stands in row 22.
  const Case cases[] = {
      {"no hit", {"one", "two"}, "three", 7},
      {"a hit in the last record", {"one", "two"}, "two", 14},
      {"a description line of exactly 75 columns", {"x" + std::string(60, 'd')}, "x", 15},
      {"a description that wraps", {"x" + std::string(69, 'd')}, "x", 15},
      {"three blocks scroll the window", {"x", "x", "x"}, "x", 22},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WriteDataFile("orblex.001", Described(test.descriptions));
    SearchSeen seen = Search(Category::Ftp, test.typed);
    EXPECT_EQ(seen.finishedRow, test.finishedRow);
    EXPECT_EQ(Display().cells.AttributeAt(3, test.finishedRow), Attribute(14, 0));
    // Column 2 lies between the frame and the window, so wrapped or scrolled text must never reach
    // it.
    EXPECT_EQ(Display().cells.CodeAt(2, test.finishedRow), 32);
    EXPECT_EQ(Display().cells.CodeAt(1, 23), 179);  // the frame never scrolls
  }
}

TEST_F(SearchForAddressTest, EscAtAHitLeavesAtOnce) {
  WriteDataFile("orblex.002", Described({"x", "x", "x"}));
  // Installed after the data file is written, so that only the search's own steps are recorded.
  testkit::RecordingFileSystem files;
  // The blank passes the first hit and Esc answers the second, so e2 is still on the screen and e3
  // is never shown.
  keys.Keys("x\r").Key(' ').Key(kEsc);
  SearchForAddress(Category::Telnet);
  EXPECT_TRUE(keys.ScriptDone());
  // Leaving in the middle of the scan must still close the file.
  EXPECT_EQ(files.Steps(), (std::vector<std::string>{"-open orblex.002", "-close orblex.002"}));
  EXPECT_EQ(CurrentWindow(), TextWindow{});
  std::string screen = testkit::ScreenText(Display().cells);
  EXPECT_EQ(screen.find("Finished."), std::string::npos);
  EXPECT_NE(screen.find("ADDRESS     : telnet://e2"), std::string::npos);
  EXPECT_EQ(screen.find("telnet://e3"), std::string::npos);
}

// The first code of an extended key continues the scan; the second answers
// the next wait at once, whether that is a hit's or the one after
// "Finished.".
TEST_F(SearchForAddressTest, ExtendedKeyAnswersTwoWaits) {
  struct Case {
    const char* name;
    std::vector<std::string> descriptions;
    bool keyAfterFinished;
    int finishedRow;
  };
  // With two hits the key's codes answer both, and "Finished." in row 21 needs a key of its own.
  // With one hit the second code answers "Finished." itself, so a further key would be left over
  // in the script.
  const Case cases[] = {
      {"two hits", {"x", "x"}, true, 21},
      {"the last hit and the end", {"x"}, false, 14},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testkit::OperationSession fresh;
    WriteDataFile("orblex.000", Described(test.descriptions));
    fresh.keys.Keys("x\r").Extended(kDownArrow);
    if (test.keyAfterFinished) fresh.keys.Key(' ');
    SearchForAddress(Category::Email);
    EXPECT_TRUE(fresh.keys.ScriptDone());
    // The whole extended key counts as one wait, since its second code is already there when asked
    // for: x, Enter and the arrow make 3, and the closing blank makes 4.
    EXPECT_EQ(fresh.keys.KeysWaitedFor(), test.keyAfterFinished ? 4 : 3);
    EXPECT_EQ(RowText(Display().cells, test.finishedRow, 3, 11), "Finished.");
  }
}

// The line input keeps its buffer for the whole run, so the recall keys
// bring back the previous search text, whatever its category.
TEST_F(SearchForAddressTest, RecallBringsBackThePreviousSearchText) {
  WriteDataFile("orblex.000", {{"a@example.com", "Mirror"}});
  WriteDataFile("orblex.003", {{"mirror.example", "Mirror site"}, {"mi.example", "Milan"}});

  // Ctrl-F has nothing to bring back yet, so the text stays empty and finds nothing. This relies
  // on the session starting with an empty recall buffer.
  SearchSeen first = Search(Category::Www, std::string(1, static_cast<char>(kCtrlF)));
  EXPECT_TRUE(first.hits.empty()) << "nothing to recall in the first search";
  EXPECT_EQ(first.finishedRow, 7);

  EXPECT_EQ(Search(Category::Email, "Mirror").hits, std::vector<std::string>{"a@example.com"});

  DisplayState recalled;
  // Queued ahead of the Enter that Search adds, so the picture shows the recalled text before it
  // is accepted.
  keys.Key(kCtrlF).Then([&] { recalled = Display(); });
  EXPECT_EQ(Search(Category::Www, "").hits, std::vector<std::string>{"http://mirror.example"});
  // The blank after the six letters shows that nothing more than the old text came back.
  EXPECT_EQ(RowText(recalled.cells, 10, 6, 12), "Mirror ");

  // Each Ctrl-D brings back one character, so two give "Mi", which also matches "Milan".
  keys.Key(kCtrlD).Key(kCtrlD);
  EXPECT_EQ(Search(Category::Www, "").hits, (std::vector<std::string>{"http://mirror.example", "http://mi.example"}));
}

TEST_F(SearchForAddressTest, MissingDataFileShowsTheNoDataScreenBeforeAnyPrompt) {
  for (Category missing : kAllCategories) {
    SCOPED_TRACE(StorageOf(missing).dataFile);
    // Needed in each round: the round before wrote the very file that must be missing in this one.
    testkit::OperationSession fresh;
    // With the other three files present, a search that looked in the wrong one would not show the
    // no-data screen.
    for (Category other : kAllCategories)
      if (other != missing) WriteDataFile(StorageOf(other).dataFile, {{"a.org", "x"}});
    HideCursor();
    fresh.keys.Key('x');
    SearchForAddress(missing);
    EXPECT_TRUE(fresh.keys.ScriptDone());
    // The only wait is for the key that dismisses the screen, so no prompt was shown.
    EXPECT_EQ(fresh.keys.KeysWaitedFor(), 1);
    EXPECT_EQ(Display().cells, NoDataScreen);
    EXPECT_FALSE(Display().cursorVisible);
    EXPECT_FALSE(PathExists(StorageOf(missing).dataFile));
  }
}

// A data file that cannot be read whole stops the program where the scan
// reaches the damage; one that cannot be opened for writing stops it after
// the prompt. The file is left as it was.
TEST_F(SearchForAddressTest, DamagedDataFileStopsTheScan) {
  const std::string two = RecordBytes(Described({"x", "x"}));
  struct Case {
    const char* name;
    std::string bytes;
    bool readOnly;
    std::string continueKeys;
    FailureCode code;
    bool resultsShown;
  };
  // The second case needs two blanks to pass its two whole records before the scan reaches the 16
  // stray bytes. The read-only file fails on opening, before the results screen is drawn, so its
  // last column is false.
  const Case cases[] = {
      {"no record", "", false, "", 100, true},
      {"a partial last record after two hits", two + std::string(16, 'z'), false, "  ", 100, true},
      {"read-only", two, true, "", 5, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testkit::OperationSession fresh;
    testkit::WriteFileBytes("orblex.000", test.bytes);
    if (test.readOnly) ::chmod("orblex.000", 0444);
    fresh.keys.Keys("x\r").Keys(test.continueKeys);

    // ExitCodeOf turns the program's stop into a value, which lets the loop go on to the next
    // case.
    EXPECT_EQ(testkit::ExitCodeOf([] { SearchForAddress(Category::Email); }), test.code);
    EXPECT_TRUE(fresh.keys.ScriptDone());
    EXPECT_EQ(RowText(Display().cells, 2, 35, 45) == "The Orbilex", test.resultsShown);
    EXPECT_EQ(ReadFileBytes("orblex.000"), test.bytes);
  }
}

// Unlike a missing file, an empty one gets past the no-data screen and fails at the first read,
// after the results screen is up.
TEST_F(SearchForAddressTest, EmptyDataFileStopsWithCode100OnTheResultsScreen) {
  testkit::WriteFileBytes("orblex.001", "");
  keys.Keys("x\r");
  EXPECT_EQ(testkit::ExitCodeOf([] { SearchForAddress(Category::Ftp); }), 100);
  EXPECT_EQ(RowText(Display().cells, 4, 26, 55), "  FTP Database Search Results ");
  // The message starts at the window's top-left cell; what follows "at " is not compared.
  EXPECT_EQ(RowText(Display().cells, 7, 3, 23), "Runtime error 100 at ");
}

}  // namespace
}  // namespace orbilex
