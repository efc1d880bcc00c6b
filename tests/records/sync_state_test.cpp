// ORBLEX.SYN: a state reads back as it was written; a torn, damaged or
// foreign one is never read as a state; and it is replaced through its
// draft, which a stop leaves only for the recovery to remove.
#include "records/sync_state.h"

#include <gtest/gtest.h>

#include "records/rebuild_recovery.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

SyncState AState() {
  SyncState state;
  state.vdir = "/home/someone/.contacts/orbilex";
  SyncedCard card;
  card.name = "0f3c.vcf";
  card.stamp = {123, 1'700'000'000, 999'999'999};
  card.stampTrusted = true;
  card.digest = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  card.entries = {AddressRecord::Make("a@example.org", "A"), AddressRecord::Make("b@example.org", "")};
  state.cards.push_back(card);
  card.name = "refused.vcf";
  card.refused = true;
  card.stampTrusted = false;
  card.entries.clear();
  state.cards.push_back(card);
  return state;
}

std::optional<SyncState> Decoded(const std::string& bytes) {
  return DecodeSyncState(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(SyncStateTest, ReadsBackAsWritten) {
  const SyncState state = AState();
  const std::optional<SyncState> back = Decoded(EncodeSyncState(state));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, state);
  const SyncState empty{"/v", {}};
  EXPECT_EQ(Decoded(EncodeSyncState(empty)), empty);
}

TEST(SyncStateTest, NeverReadsATornDamagedOrForeignState) {
  const std::string bytes = EncodeSyncState(AState());
  for (std::size_t length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(Decoded(bytes.substr(0, length))) << "cut to " << length;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] ^= 0x20;
    EXPECT_FALSE(Decoded(damaged)) << "byte " << at;
  }
  EXPECT_FALSE(Decoded(bytes + "x"));
  // Of another version, or another program, sealed as this one seals.
  std::string otherVersion = bytes.substr(0, bytes.size() - 4);
  otherVersion[8] = 2;
  EXPECT_FALSE(Decoded(otherVersion + "\0\0\0\0"));
}

TEST(SyncStateTest, IsReplacedThroughItsDraftWhichTheRecoveryRemoves) {
  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  EXPECT_FALSE(ReadSyncState().present);
  fs.PutFile("ORBLEX.SYN", "not a state");
  const StoredSyncState foreign = ReadSyncState();
  EXPECT_TRUE(foreign.present);
  EXPECT_FALSE(foreign.state);

  WriteSyncState(AState());
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"ORBLEX.SYN"});
  EXPECT_EQ(ReadSyncState().state, AState());
  // A power cut right after leaves it in place: it was made durable.
  fs.PowerCut();
  EXPECT_EQ(ReadSyncState().state, AState());

  fs.PutFile("ORBLEX.SY$", "a draft a stop left");
  EXPECT_TRUE(RebuildLeftOver());
  RecoverInterruptedRebuild();
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"ORBLEX.SYN"});
}

}  // namespace
}  // namespace orbilex
