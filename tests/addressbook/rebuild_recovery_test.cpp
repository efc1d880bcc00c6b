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

#include "addressbook/displays.h"
#include "records/owner_marker.h"
#include "fault_books.h"
#include "support/platform_error.h"
#include "testkit/stop_points.h"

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
                        const std::optional<Entry>& newEntry = std::nullopt) {
  OwnerMarker marker{category, operation, phase, scratchUsed, std::nullopt};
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
};

std::vector<Case> Cases() {
  const std::string old = RecordBytes(kOld), withNew = RecordBytes({kNew, kOld[0], kOld[1]});
  const std::string email = RecordBytes({{"a@b.example", "mail"}});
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
       {kRestored}},
      {"an Add to an empty category finished",
       {{kMarker, MarkerBytes(Category::Www, add, AddingEntry, false, kNew)}, {"orblex.003", ""}},
       {{"orblex.003", RecordBytes({kNew})}},
       {kRestored}},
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
