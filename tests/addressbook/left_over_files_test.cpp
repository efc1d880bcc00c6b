// What the operations find that a stopped rebuild, another program or the
// user left: scratch files under every spelling of the name, a disk that a
// stopped Add filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/book_access.h"
#include "addressbook/displays.h"
#include "console/text_screen.h"
#include "fault_books.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/data_file_fixture.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::DirectoryNames;
using testkit::Entry;
using testkit::ReadEntries;
using testkit::RecordBytes;
using testkit::WriteDataFile;

const std::vector<Entry> kUpper = {{"upper.example", "in ORBLEX.$$$"}};
const std::vector<Entry> kLower = {{"lower.example", "in orblex.$$$"}};
const std::vector<Entry> kMixed = {{"mixed.example", "in Orblex.$$$"}};
const std::vector<Entry> kWww = {{"www.one.example", "one"}, {"www.two.example", "two"}};

void PlantEverySpelling() {
  WriteDataFile("ORBLEX.$$$", kUpper);
  WriteDataFile("orblex.$$$", kLower);
  WriteDataFile("Orblex.$$$", kMixed);
}

// Each spelling is someone's entries: an Add keeps them all aside before it
// makes its own scratch file, never truncates one nor merges one into its
// category, and says where they are.
TEST(LeftOverFiles, AnAddKeepsEverySpellingOfAScratchFileAsideFirst) {
  struct Case {
    Category category;
    std::string dataFile;
    std::vector<Entry> before;
    std::string keys;
    std::vector<Entry> after;
  };
  const std::vector<Case> cases = {
      {Category::Www, "orblex.003", kWww, "www.new.example\rnew\r", {{"www.new.example", "new"}, kWww[0], kWww[1]}},
      {Category::Email, "orblex.000", {}, "a@new.example\rnew\r", {{"a@new.example", "new"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataFile);
    testkit::OperationSession s;
    PlantEverySpelling();
    if (!c.before.empty()) WriteDataFile(c.dataFile, c.before);
    std::vector<std::string> messages;
    for (int i = 0; i < 3; ++i)
      s.keys.Then([&] { messages.push_back(testkit::RowText(Display().cells, 11, 26, 55)); }).Key(' ');
    s.keys.Keys(c.keys);

    EXPECT_EQ(testkit::ExitCodeOf([&] { AddAddress(c.category); }), std::nullopt);

    EXPECT_EQ(ReadEntries(c.dataFile), c.after);
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ORBLEX.K00", "ORBLEX.K01", "ORBLEX.K02", c.dataFile}));
    std::vector<std::vector<Entry>> kept;
    for (const char* name : {"ORBLEX.K00", "ORBLEX.K01", "ORBLEX.K02"}) kept.push_back(ReadEntries(name));
    // The exact spelling first; the others in the directory's order.
    EXPECT_EQ(kept[0], kUpper);
    std::sort(kept.begin() + 1, kept.end());
    std::vector<std::vector<Entry>> others = {kLower, kMixed};
    std::sort(others.begin(), others.end());
    EXPECT_EQ(std::vector<std::vector<Entry>>(kept.begin() + 1, kept.end()), others);
    EXPECT_EQ(messages, (std::vector<std::string>{"  ENTRIES KEPT IN ORBLEX.K00  ", "  ENTRIES KEPT IN ORBLEX.K01  ",
                                                  "  ENTRIES KEPT IN ORBLEX.K02  "}));
  }
}

// An Add that fills the disk while it writes the new data file stops with
// 101, as it must; the next start cannot finish it for lack of room, so it
// leaves the old entries as they are, says the entry was not added, and
// starts; and the next Add, with the room there is, works.
TEST(LeftOverFiles, AfterAnAddThatFilledTheDiskTheProgramStartsWithTheOldEntries) {
  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  const std::string old = RecordBytes(kWww);
  fs.PutFile("orblex.003", old);
  // Room for the marker and a copy of the entries beside the data file, and
  // no more: the new data file, with the new entry, does not fit.
  fs.SetCapacity(2 * old.size() + kOwnerMarkerVersion3Size);
  testkit::FreshScreen(0).Keys("www.new.example\rnew\r");
  EXPECT_EQ(testkit::ExitCodeOf([] { AddAddress(Category::Www); }), kDiskFull);
  fs.Restart();

  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(testkit::BoxMessagesSeen(), std::vector<std::string>{std::string(kEntryNotAdded)});
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"orblex.003"});
  EXPECT_EQ(testkit::EntriesIn(fs, "orblex.003"), kWww);
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_TRUE(testkit::BoxMessagesSeen().empty());

  fs.SetCapacity(4 * old.size() + kOwnerMarkerFileSize);
  testkit::FreshScreen(0).Keys("www.new.example\rnew\r");
  EXPECT_EQ(testkit::ExitCodeOf([] { AddAddress(Category::Www); }), std::nullopt);
  EXPECT_EQ(testkit::EntriesIn(fs, "orblex.003"),
            (std::vector<Entry>{{"www.new.example", "new"}, kWww[0], kWww[1]}));
}

}  // namespace
}  // namespace orbilex
