// The owner marker's file: a write cut short at any point (a full disk in
// the middle of it, a kill, a power cut) leaves the last phase that was
// made durable readable, and a marker that an earlier version of the
// program wrote as the whole file is still read.
#include "records/owner_marker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure.h"
#include "testkit/fault_file_system.h"
#include "testkit/version1_markers.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::FileOperation;

const std::string kMarker{OwnerMarkerFile};

using testkit::kVersion1AddMarker;
using testkit::kVersion1DeleteMarker;

std::optional<OwnerMarker> MarkerOnDisk(FaultFileSystem& fs) {
  if (!fs.Has(kMarker)) return std::nullopt;
  testkit::ScopedFileSystem installed(fs);
  try {
    return ReadOwnerMarker();
  } catch (const ProgramExit&) {
    ADD_FAILURE() << "reading the marker stopped the program";
    return std::nullopt;
  }
}

TEST(OwnerMarkerFile, AMarkerOfTheVersionBeforeIsStillRead) {
  ASSERT_EQ(kVersion1AddMarker.size(), static_cast<std::size_t>(kOwnerMarkerVersion1Size));
  FaultFileSystem fs;
  fs.PutFile(kMarker, kVersion1AddMarker);
  std::optional<OwnerMarker> add = MarkerOnDisk(fs);
  ASSERT_TRUE(add);
  EXPECT_EQ(add->category, Category::Www);
  EXPECT_EQ(add->operation, RebuildOperation::Add);
  EXPECT_EQ(add->phase, RebuildPhase::AddingEntry);
  EXPECT_TRUE(add->scratchUsed);
  ASSERT_TRUE(add->newEntry);
  EXPECT_EQ(add->newEntry->Address(), "www.new.example");
  EXPECT_EQ(add->newEntry->Description(), "new");

  fs.PutFile(kMarker, kVersion1DeleteMarker);
  std::optional<OwnerMarker> del = MarkerOnDisk(fs);
  ASSERT_TRUE(del);
  EXPECT_EQ(del->category, Category::Telnet);
  EXPECT_EQ(del->operation, RebuildOperation::Delete);
  EXPECT_EQ(del->phase, RebuildPhase::Rebuilding);
  EXPECT_FALSE(del->newEntry);

  // Spoilt, or cut short, it is none.
  std::string bad = kVersion1AddMarker;
  bad[20] ^= 1;
  fs.PutFile(kMarker, bad);
  EXPECT_FALSE(MarkerOnDisk(fs));
  fs.PutFile(kMarker, kVersion1AddMarker.substr(0, 158));
  EXPECT_FALSE(MarkerOnDisk(fs));
}

TEST(OwnerMarkerFile, TheLaterOfTwoWholeSlotsCountsWhateverItsPlace) {
  auto record = [](RebuildPhase phase, std::uint32_t sequence) {
    OwnerMarker marker{Category::Ftp, RebuildOperation::Delete, phase, true, std::nullopt, sequence};
    const OwnerMarkerBytes bytes = EncodeOwnerMarker(marker);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string copying = record(RebuildPhase::CopyingOut, 1), rebuilding = record(RebuildPhase::Rebuilding, 2),
                    filtered = record(RebuildPhase::Filtered, 3);
  struct Case {
    std::string bytes;
    std::optional<RebuildPhase> phase;
  };
  const std::string zeros(kOwnerMarkerSize, '\0');
  const std::vector<Case> cases = {
      {copying + zeros, RebuildPhase::CopyingOut},
      {copying, RebuildPhase::CopyingOut},
      {copying + rebuilding, RebuildPhase::Rebuilding},
      {filtered + rebuilding, RebuildPhase::Filtered},
      {filtered + rebuilding.substr(0, 80) + zeros.substr(80), RebuildPhase::Filtered},
      {copying.substr(0, 100) + zeros.substr(100) + rebuilding, RebuildPhase::Rebuilding},
      {copying + rebuilding.substr(0, 100), RebuildPhase::CopyingOut},
      {copying + rebuilding + "x", std::nullopt},
      {zeros + zeros, std::nullopt},
      {copying.substr(0, 100), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<OwnerMarker> marker =
        DecodeOwnerMarkerFile(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    ASSERT_EQ(marker.has_value(), c.phase.has_value()) << c.bytes.size();
    if (marker) {
      EXPECT_EQ(marker->phase, *c.phase);
    }
  }
}

// Each phase of an Add, written in turn; a test stops it at one call.
void WriteEveryPhaseOfAnAdd() {
  RebuildMarker marker;
  marker.Begin(Category::Www, RebuildOperation::Add, true);
  marker.Enter(RebuildPhase::Rebuilding);
  marker.EnterAddingEntry(AddressRecord::Make("www.new.example", "new"));
}

// The phases made durable before the call, in order; with the power cut
// none is until the marker's name is durable as well.
std::vector<RebuildPhase> DurablePhasesBefore(const std::vector<testkit::OperationRecord>& calls, long call,
                                              bool powerCut) {
  const std::vector<RebuildPhase> order = {RebuildPhase::CopyingOut, RebuildPhase::Rebuilding,
                                           RebuildPhase::AddingEntry};
  std::size_t synced = 0;
  bool named = false;
  for (const testkit::OperationRecord& record : calls) {
    if (record.number >= call || record.operation != FileOperation::Fsync) continue;
    if (record.target == kMarker) ++synced;
    if (record.target == ".") named = true;
  }
  if (powerCut && !named) synced = 0;
  return std::vector<RebuildPhase>(order.begin(), order.begin() + static_cast<long>(synced));
}

TEST(OwnerMarkerFile, AWriteCutShortNeverSpoilsThePhaseMadeDurableBefore) {
  std::vector<testkit::OperationRecord> calls;
  {
    FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    WriteEveryPhaseOfAnAdd();
    calls = fs.Log();
  }
  long writes = 0;
  for (const testkit::OperationRecord& call : calls) {
    // Torn at a write (half of it, then the disk is full), stopped at any
    // call, and each time with the power cut afterwards as well.
    for (int way = 0; way < 3; ++way) {
      if (way == 0 && call.operation != FileOperation::Write) continue;
      SCOPED_TRACE("call " + std::to_string(call.number) + " (" + std::string(testkit::NameOf(call.operation)) +
                   "), way " + std::to_string(way));
      FaultFileSystem fs;
      {
        testkit::ScopedFileSystem installed(fs);
        if (way == 0) {
          fs.TearAt(call.number);
          ++writes;
        } else {
          fs.StopAt(call.number);
        }
        try {
          WriteEveryPhaseOfAnAdd();
          // A stop at the last close, which a destructor makes, is seen by
          // no later call.
          EXPECT_EQ(call.operation, FileOperation::Close) << "the run went through";
        } catch (const ProgramExit& exit) {
          EXPECT_EQ(exit.exitCode, 101);
        } catch (const testkit::SimulatedStop&) {
        }
      }
      if (way == 2) {
        fs.PowerCut(testkit::PowerCutLoss::UnsyncedWrites);
      } else {
        fs.Restart();
      }
      const std::vector<RebuildPhase> durable = DurablePhasesBefore(calls, call.number, way == 2);
      std::optional<OwnerMarker> marker = MarkerOnDisk(fs);
      if (durable.empty()) {
        // Nothing was made durable yet: the rebuild has not begun.
        continue;
      }
      ASSERT_TRUE(marker);
      // The phase being written when the stop came may have got through.
      EXPECT_TRUE(marker->phase == durable.back() ||
                  static_cast<int>(marker->phase) == static_cast<int>(durable.back()) + 1)
          << static_cast<int>(marker->phase);
      if (way == 0) {
        EXPECT_EQ(marker->phase, durable.back());
      }
      EXPECT_EQ(marker->category, Category::Www);
    }
  }
  EXPECT_EQ(writes, 3);
}

}  // namespace
}  // namespace orbilex
