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
    OwnerMarker marker{Category::Ftp, RebuildOperation::Delete, phase, true, std::nullopt, sequence, std::nullopt};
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

// The marker an Add writes holds its entry and the count of records before
// it, and reads back as such; the markers of earlier versions read back as
// before.
TEST(OwnerMarkerFile, AnAddsMarkerReadsBackWithItsEntryAndCount) {
  OwnerMarker marker{Category::Telnet, RebuildOperation::Add, RebuildPhase::AddingEntry, false,
                     AddressRecord::Make("bbs.example", "board"), 1, 7};
  const auto bytes = EncodeAddInFrontMarker(marker);
  std::optional<OwnerMarker> read = DecodeOwnerMarkerFile(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->category, Category::Telnet);
  EXPECT_EQ(read->recordsBefore, std::optional<std::uint32_t>(7));
  EXPECT_EQ(read->newEntry->Stored(), marker.newEntry->Stored());
  // Any byte changed spoils it.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    auto spoilt = bytes;
    spoilt[at] ^= 0x10;
    EXPECT_FALSE(DecodeOwnerMarkerFile(spoilt)) << at;
  }
}

}  // namespace
}  // namespace orbilex
