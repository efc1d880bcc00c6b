// The recovery puts the entries a stopped Add or Delete left in the scratch
// file back where the owner marker says they belong, keeps a scratch file
// of unknown owner under a name nothing overwrites, tells the user, and is
// itself safe to stop at any point.
#include "records/rebuild_recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/book_access.h"
#include "addressbook/delete_address.h"
#include "addressbook/displays.h"
#include "addressbook/view_address_list.h"
#include "testkit/console_fixture.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "fault_books.h"
#include "support/platform_error.h"
#include "testkit/stop_points.h"
#include "testkit/version1_markers.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::FaultFileSystem;
using testkit::RecordBytes;

const std::string kScratch{ScratchFile};
const std::string kMarker{OwnerMarkerFile};
const std::vector<Entry> kOld = {{"www.one.example", "one"}, {"www.two.example", "two"}};
const Entry kNew = {"www.new.example", "new"};
const std::string kRestored{kEntriesRestored.text};

std::string MarkerBytes(Category category, RebuildOperation operation, RebuildPhase phase, bool scratchUsed,
                        const std::optional<Entry>& newEntry = std::nullopt, std::uint32_t sequence = 1) {
  OwnerMarker marker{category, operation, phase, scratchUsed, std::nullopt, sequence, std::nullopt};
  if (newEntry) marker.newEntry = AddressRecord::Make(newEntry->first, newEntry->second);
  const OwnerMarkerBytes bytes = EncodeOwnerMarker(marker);
  return std::string(bytes.begin(), bytes.end());
}

struct Files {
  std::string name;
  std::string bytes;
};

struct Case {
  std::string what;
  std::vector<Files> before;
  std::vector<Files> after;  // every file there afterwards
  std::vector<std::string> messages;
  // Where the recovery finishes an Add: what is there when a full disk
  // leaves no room for it and the Add is rolled back.
  std::optional<std::vector<Files>> rolledBack = std::nullopt;
};

std::vector<Case> Cases() {
  const std::string old = RecordBytes(kOld), withNew = RecordBytes({kNew, kOld[0], kOld[1]});
  const std::string email = RecordBytes({{"a@b.example", "mail"}});
  const std::string telnet = RecordBytes({{"bbs.example", "board"}, {"mud.example", "game"}});
  // A Delete's three phases, each in its slot; the last one torn halfway.
  const std::string copying = MarkerBytes(Category::Www, RebuildOperation::Delete, RebuildPhase::CopyingOut, true),
                    rebuilding =
                        MarkerBytes(Category::Www, RebuildOperation::Delete, RebuildPhase::Rebuilding, true, {}, 2),
                    filtered = MarkerBytes(Category::Www, RebuildOperation::Delete, RebuildPhase::Filtered, true, {}, 3);
  const std::string tornFiltered = filtered.substr(0, 81) + copying.substr(81) + rebuilding;
  using enum RebuildPhase;
  const auto add = RebuildOperation::Add, del = RebuildOperation::Delete;
  return {
      {"nothing left", {{"orblex.003", old}}, {{"orblex.003", old}}, {}},
      {"a scratch file without a marker is kept",
       {{kScratch, old}, {"orblex.000", email}},
       {{"ORBLEX.K00", old}, {"orblex.000", email}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"the first free kept name, ignoring case",
       {{kScratch, old}, {"ORBLEX.K00", "a"}, {"orblex.k01", "b"}},
       {{"ORBLEX.K00", "a"}, {"orblex.k01", "b"}, {"ORBLEX.K02", old}},
       {"ENTRIES KEPT IN ORBLEX.K02"}},
      // The empty data file goes: left, it would stop every later
      // operation of its category with a short read.
      {"a torn marker tells no owner",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, add, Rebuilding, true).substr(0, 100)}, {"orblex.003", ""}},
       {{"ORBLEX.K00", old}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"a marker without a scratch file goes",
       {{kMarker, "not a marker"}, {"orblex.003", old}},
       {{"orblex.003", old}},
       {}},
      {"stopped while copying out: the data file is intact",
       {{kScratch, old.substr(0, 142)}, {kMarker, MarkerBytes(Category::Www, add, CopyingOut, true)}, {"orblex.003", old}},
       {{"orblex.003", old}},
       {}},
      {"stopped while rebuilding: rolled back",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, del, Rebuilding, true)}, {"orblex.003", old.substr(0, 142)}},
       {{"orblex.003", old}},
       {kRestored}},
      {"rolled back where the data file is gone",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, add, Rebuilding, true)}},
       {{"orblex.003", old}},
       {kRestored}},
      {"stopped with the new entry known: the Add is finished",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, add, AddingEntry, true, kNew)}, {"orblex.003", withNew.substr(0, 200)}},
       {{"orblex.003", withNew}},
       {kRestored},
       std::vector<Files>{{"orblex.003", old}}},
      {"an Add to an empty category finished",
       {{kMarker, MarkerBytes(Category::Www, add, AddingEntry, false, kNew)}, {"orblex.003", ""}},
       {{"orblex.003", RecordBytes({kNew})}},
       {kRestored},
       std::vector<Files>{}},
      {"an Add to an empty category undone",
       {{kMarker, MarkerBytes(Category::Www, add, Rebuilding, false)}, {"orblex.003", ""}},
       {},
       {}},
      {"a scratch file an Add to an empty category never made is kept",
       {{kScratch, email}, {kMarker, MarkerBytes(Category::Www, add, Rebuilding, false)}, {"orblex.003", ""}},
       {{"ORBLEX.K00", email}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"a scratch file of partial records is kept",
       {{kScratch, old + "xyz"}, {kMarker, MarkerBytes(Category::Www, add, Rebuilding, true)}, {"orblex.003", ""}},
       {{"ORBLEX.K00", old + "xyz"}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"stopped after the filter: the deletion stands",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, del, Filtered, true)}, {"orblex.003", old.substr(142)}},
       {{"orblex.003", old.substr(142)}},
       {}},
      {"the last entry deleted: the empty data file goes",
       {{kScratch, old}, {kMarker, MarkerBytes(Category::Www, del, Filtered, true)}, {"orblex.003", ""}},
       {},
       {}},
      {"stopped after the scratch file's removal: the rebuild was over",
       {{kMarker, MarkerBytes(Category::Www, add, AddingEntry, true, kNew)}, {"orblex.003", withNew}},
       {{"orblex.003", withNew}},
       {}},
      {"the category comes from the marker",
       {{kScratch, email}, {kMarker, MarkerBytes(Category::Email, del, Rebuilding, true)}, {"orblex.003", old}},
       {{"orblex.000", email}, {"orblex.003", old}},
       {kRestored}},
      {"every spelling of a scratch file without a marker is kept",
       {{kScratch, old}, {"Orblex.$$$", email}, {"orblex.$$$", telnet}},
       {{"ORBLEX.K00", old}, {"ORBLEX.K01", email}, {"ORBLEX.K02", telnet}},
       {"ENTRIES KEPT IN ORBLEX.K00", "ENTRIES KEPT IN ORBLEX.K01", "ENTRIES KEPT IN ORBLEX.K02"}},
      {"the rebuild's own spelling is put back, every other one kept first",
       {{kScratch, old}, {"orblex.$$$", email}, {"Orblex.$$$", telnet}, {kMarker, MarkerBytes(Category::Www, del, Rebuilding, true)},
        {"orblex.003", ""}},
       {{"ORBLEX.K00", telnet}, {"ORBLEX.K01", email}, {"orblex.003", old}},
       {kRestored, "ENTRIES KEPT IN ORBLEX.K00", "ENTRIES KEPT IN ORBLEX.K01"}},
      {"an Add to an empty category keeps a scratch file of any spelling",
       {{"orblex.$$$", old}, {kMarker, MarkerBytes(Category::Email, add, Rebuilding, false)}, {"orblex.000", ""}},
       {{"ORBLEX.K00", old}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"without a marker an empty data file of any category goes",
       {{kScratch, old}, {"orblex.001", ""}, {"orblex.003", old}},
       {{"ORBLEX.K00", old}, {"orblex.003", old}},
       {"ENTRIES KEPT IN ORBLEX.K00"}},
      {"a marker spelled otherwise is the rebuild's, and every spelling goes",
       {{kScratch, old}, {"Orblex.own", MarkerBytes(Category::Www, del, Rebuilding, true)}, {"orblex.own", "junk"},
        {"orblex.003", ""}},
       {{"orblex.003", old}},
       {kRestored}},
      {"a marker of the version before, finishing an Add",
       {{kScratch, old}, {kMarker, testkit::kVersion1AddMarker}, {"orblex.003", withNew.substr(0, 150)}},
       {{"orblex.003", RecordBytes({{"www.new.example", "new"}, kOld[0], kOld[1]})}},
       {kRestored},
       std::vector<Files>{{"orblex.003", old}}},
      {"a marker of the version before, rolling a Delete back",
       {{kScratch, telnet}, {kMarker, testkit::kVersion1DeleteMarker}, {"orblex.002", telnet.substr(0, 142)}},
       {{"orblex.002", telnet}},
       {kRestored}},
      {"the Delete's last phase torn: the one before it counts, and rolls back",
       {{kScratch, old}, {kMarker, tornFiltered}, {"orblex.003", old.substr(142)}},
       {{"orblex.003", old}},
       {kRestored}},
      {"the Delete's last phase whole in its slot: the deletion stands",
       {{kScratch, old}, {kMarker, filtered + rebuilding}, {"orblex.003", old.substr(142)}},
       {{"orblex.003", old.substr(142)}},
       {}},
  };
}

std::string Listing(const FaultFileSystem& fs) {
  std::string listing;
  for (const std::string& name : fs.Names()) listing += name + "=" + fs.Contents(name).value_or("/") + "\n";
  return listing;
}

std::string Listing(const std::vector<Files>& files) {
  FaultFileSystem fs;
  for (const Files& file : files) fs.PutFile(file.name, file.bytes);
  return Listing(fs);
}

TEST(RebuildRecovery, PutsTheEntriesBackWhereTheMarkerSays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    for (const Files& file : c.before) fs.PutFile(file.name, file.bytes);
    EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
    EXPECT_EQ(Listing(fs), Listing(c.after));
    EXPECT_EQ(testkit::BoxMessagesSeen(), c.messages);
    // What it did is on disk.
    fs.PowerCut(testkit::PowerCutLoss::UnsyncedWrites);
    EXPECT_EQ(Listing(fs), Listing(c.after));
  }
}

// Stopped anywhere, by a kill or a power cut, the recovery is done by the
// next start; the one message may then come twice, never a loss.
TEST(RebuildRecovery, AStoppedRecoveryIsFinishedByTheNextOne) {
  long stopPoints = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    testkit::StopPointRun run;
    run.setUp = [&c](FaultFileSystem& fs) {
      for (const Files& file : c.before) fs.PutFile(file.name, file.bytes);
    };
    run.program = [] { testkit::RecoverAsAtStartUp(); };
    run.check = [&c](FaultFileSystem& fs, int) -> std::string {
      if (std::optional<int> code = testkit::RecoverAsAtStartUp()) return "stopped with " + std::to_string(*code);
      if (Listing(fs) != Listing(c.after)) return "left\n" + Listing(fs);
      return "";
    };
    testkit::StopPointReport report = testkit::TryEveryStopPoint(run);
    stopPoints += report.callsTried + 1;
    EXPECT_TRUE(report.failures.empty()) << testkit::Lines(report.failures);
  }
  std::cout << "[ stops    ] recovery: " << stopPoints << " stop points in " << Cases().size()
            << " cases, each killed and with two kinds of power cut\n";
}

// A failure or a torn write at any call of the recovery stops it at most;
// the next start finishes it. Where the failure leaves no room for an Add's
// new entry, the Add is rolled back and the user told so.
TEST(RebuildRecovery, AFailingOrTornCallOfTheRecoveryLosesNothing) {
  long faults = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    testkit::StopPointRun run;
    run.setUp = [&c](FaultFileSystem& fs) {
      for (const Files& file : c.before) fs.PutFile(file.name, file.bytes);
    };
    run.program = [] {
      testkit::FreshScreen();
      RecoverAtStartUpAndTell();
    };
    run.check = [&c](FaultFileSystem& fs, int) -> std::string {
      const bool told = !testkit::BoxMessagesSeen().empty() && testkit::BoxMessagesSeen().front() == kEntryNotAdded;
      if (std::optional<int> code = testkit::RecoverAsAtStartUp()) return "stopped with " + std::to_string(*code);
      if (Listing(fs) == Listing(c.after)) return told ? "told of a roll-back that did not happen" : "";
      if (c.rolledBack && Listing(fs) == Listing(*c.rolledBack)) return told ? "" : "a roll-back was not told";
      return "left\n" + Listing(fs);
    };
    testkit::FaultKinds kinds;
    kinds.stops.clear();
    kinds.failures = {testkit::TypicalError, [](testkit::FileOperation) { return EIO; }};
    testkit::StopPointReport report = testkit::TryEveryFault(run, kinds);
    faults += report.callsTried;
    EXPECT_TRUE(report.failures.empty()) << testkit::Lines(report.failures);
  }
  std::cout << "[ failures ] recovery: " << faults << " calls in " << Cases().size()
            << " cases, each failing in two ways and every write torn\n";
}

// A disk filled by a stopped Add (with the entries in the scratch file and
// in part in the data file) leaves no room to finish it: the recovery puts
// the old entries back, which fit where they were, says the entry was not
// added, and the program starts. It did not start at all before.
TEST(RebuildRecovery, AnAddWithoutRoomToFinishIsRolledBackAndTheProgramStarts) {
  const std::string old = RecordBytes(kOld), withNew = RecordBytes({kNew, kOld[0], kOld[1]});
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  std::string marker = MarkerBytes(Category::Www, RebuildOperation::Add, RebuildPhase::AddingEntry, true, kNew);
  marker.resize(kOwnerMarkerFileSize, '\0');
  fs.PutFile(kScratch, old);
  fs.PutFile(kMarker, marker);
  // The stopped Add filled the disk: one record's room short of its end.
  fs.PutFile("orblex.003", withNew.substr(0, withNew.size() - kRecordSize));
  fs.SetCapacity(old.size() + marker.size() + withNew.size() - kRecordSize);

  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(testkit::BoxMessagesSeen(), std::vector<std::string>{std::string(kEntryNotAdded)});
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"orblex.003"});
  EXPECT_EQ(fs.Contents("orblex.003"), old);
  fs.PowerCut(testkit::PowerCutLoss::UnsyncedWrites);
  EXPECT_EQ(fs.Contents("orblex.003"), old);
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_TRUE(testkit::BoxMessagesSeen().empty());
}

// In a directory that cannot be written nothing of a stopped rebuild can
// be put back. The start says so once, names what is left and goes on;
// viewing reads what is there, without telling it again; adding and
// deleting stop as before, and nothing changes.
TEST(RebuildRecovery, InADirectoryThatCannotBeWrittenTheStartSaysSoOnceAndGoesOn) {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(kScratch, RecordBytes(kOld));
  fs.PutFile("orblex.003", RecordBytes({kNew}));
  fs.SetDirectoryWritable(false);
  const std::vector<std::string> names = fs.Names();

  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(testkit::BoxMessagesSeen(), (std::vector<std::string>{"DIRECTORY CANNOT BE WRITTEN",
                                                                   "LEFT AS IT IS: ORBLEX.$$$",
                                                                   "NO ADD OR DELETE UNTIL THEN"}));
  testkit::AnsweringScreen("");
  EXPECT_EQ(testkit::ExitCodeOf([] { ViewAddressList(Category::Www); }), std::nullopt);
  EXPECT_EQ(testkit::AddressesListed(), std::vector<std::string>{"http://www.new.example"});
  EXPECT_TRUE(testkit::BoxMessagesSeen().empty());
  for (auto operation : {AddAddress, DeleteAddress}) {
    testkit::AnsweringScreen("\x1b");
    EXPECT_EQ(testkit::ExitCodeOf([operation] { operation(Category::Www); }), kAccessDenied);
  }
  EXPECT_EQ(fs.Names(), names);
  EXPECT_EQ(fs.Contents(kScratch), RecordBytes(kOld));
}

TEST(RebuildRecovery, WithEveryKeptNameTakenTheScratchFileStaysAndTheProgramStops) {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(kScratch, RecordBytes(kOld));
  for (int i = 0; i < 100; ++i) fs.PutFile("ORBLEX.K" + std::string(i < 10 ? "0" : "") + std::to_string(i), "x");
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), kAccessDenied);
  EXPECT_EQ(fs.Contents(kScratch), RecordBytes(kOld));
  EXPECT_EQ(fs.Names().size(), 101u);
}

// While another copy holds the lock its rebuild is under way, not stopped:
// the start-up leaves its files alone.
TEST(RebuildRecovery, AtStartUpLeavesTheFilesOfARebuildUnderWay) {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(kScratch, RecordBytes(kOld));
  fs.PutFile(kMarker, MarkerBytes(Category::Www, RebuildOperation::Add, RebuildPhase::Rebuilding, true));
  int other = fs.Open(".", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_EQ(fs.Lock(other, true, false), 0);
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(fs.Names(), (std::vector<std::string>{kScratch, kMarker}));
  EXPECT_TRUE(testkit::BoxMessagesSeen().empty());
  fs.Close(other);
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"orblex.003"});
}

TEST(OwnerMarker, DecodesOnlyAWholeMarkerOfItsFormat) {
  const std::string good = MarkerBytes(Category::Telnet, RebuildOperation::Add, RebuildPhase::AddingEntry, true, kNew);
  auto decode = [](const std::string& bytes) {
    return DecodeOwnerMarker(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  std::optional<OwnerMarker> marker = decode(good);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->category, Category::Telnet);
  EXPECT_EQ(marker->phase, RebuildPhase::AddingEntry);
  EXPECT_TRUE(marker->scratchUsed);
  ASSERT_TRUE(marker->newEntry);
  EXPECT_EQ(marker->newEntry->Address(), kNew.first);

  // Every single flipped bit is caught, and so is every length but its own.
  for (std::size_t at = 0; at < good.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ (1 << bit));
      EXPECT_FALSE(decode(bad)) << at << "." << bit;
    }
  EXPECT_FALSE(decode(good.substr(0, good.size() - 1)));
  EXPECT_FALSE(decode(good + "x"));
  EXPECT_FALSE(decode(""));
  // Well formed, but a phase the operation has not.
  EXPECT_FALSE(decode(MarkerBytes(Category::Www, RebuildOperation::Delete, RebuildPhase::AddingEntry, true, kNew)));
  EXPECT_FALSE(decode(MarkerBytes(Category::Www, RebuildOperation::Add, RebuildPhase::Filtered, true)));
  EXPECT_FALSE(decode(MarkerBytes(Category::Www, RebuildOperation::Add, RebuildPhase::AddingEntry, true)));
}

}  // namespace
}  // namespace orbilex
