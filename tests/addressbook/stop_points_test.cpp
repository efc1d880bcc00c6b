// The stop-point runner finds the loss that a rebuild without fsyncs risks
// (the truncated data file reaches the disk, the scratch copy does not) and
// finds none in a rebuild that syncs in the right order, for stops, power
// cuts and errors at each of its calls alike.
#include "testkit/stop_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/scratch_copy.h"
#include "support/dos_file.h"
#include "support/failure.h"

namespace orbilex {
namespace {

using testkit::Ending;
using testkit::FaultFileSystem;
using testkit::Lines;
using testkit::StopPointReport;
using testkit::StopPointRun;

const std::string kData{StorageOf(Category::Ftp).dataFile};
const std::string kScratch{ScratchFile};
const std::vector<std::string> kStored = {"a", "b", "c"};

std::vector<std::string> AddressesIn(const FaultFileSystem& fs, const std::string& name) {
  std::vector<std::string> addresses;
  std::string bytes = fs.Contents(name).value_or("");
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    AddressRecord record;
    std::copy_n(bytes.begin() + static_cast<long>(at), kRecordSize, record.Stored().begin());
    addresses.emplace_back(record.Address());
  }
  return addresses;
}

bool HoldsInOrder(const std::vector<std::string>& addresses, const std::vector<std::string>& wanted) {
  auto next = addresses.begin();
  for (const std::string& address : wanted) {
    next = std::find(next, addresses.end(), address);
    if (next == addresses.end()) return false;
    ++next;
  }
  return true;
}

void SyncTheDirectory() {
  IoCheck(SyncDirectory());
}

// Puts a new entry in front of the stored ones through the scratch file;
// with durable, each step reaches the disk before the next one relies on it.
void Rebuild(bool durable) {
  RecordFile data, scratch;
  data.OpenExisting(kData);
  scratch.Create(kScratch);
  CopyRecords(data, scratch);
  if (durable) scratch.Sync();
  data.Close();
  scratch.Close();
  if (durable) SyncTheDirectory();
  data.Create(kData);
  scratch.OpenExisting(kScratch);
  data.WriteRecord(AddressRecord::Make("n", "new"));
  CopyRecords(scratch, data);
  if (durable) data.Sync();
  data.Close();
  scratch.Close();
  EraseFile(kScratch);
  if (durable) SyncTheDirectory();
}

StopPointRun RebuildRun(bool durable) {
  StopPointRun run;
  run.setUp = [](FaultFileSystem& fs) {
    std::string bytes;
    for (const std::string& address : kStored) {
      const AddressRecord record = AddressRecord::Make(address, "old");
      bytes.append(record.Stored().begin(), record.Stored().end());
    }
    fs.PutFile(kData, bytes);
  };
  run.program = [durable] { Rebuild(durable); };
  run.check = [](FaultFileSystem& fs, int exitCode) -> std::string {
    std::vector<std::string> data = AddressesIn(fs, kData), scratch = AddressesIn(fs, kScratch);
    if (exitCode == 0) {
      if (data != std::vector<std::string>{"n", "a", "b", "c"}) return "a finished rebuild lacks entries";
      if (fs.Has(kScratch)) return "a finished rebuild left its scratch file";
    }
    if (!HoldsInOrder(data, kStored) && !HoldsInOrder(scratch, kStored)) return "the stored entries are lost";
    return "";
  };
  return run;
}

TEST(StopPointsTest, FindTheLossesOfARebuildWithoutSyncs) {
  const StopPointRun run = RebuildRun(false);
  StopPointReport killed = testkit::TryEveryStopPoint(run, {Ending::Kill});
  EXPECT_GT(killed.callsTried, 10);
  EXPECT_TRUE(killed.failures.empty()) << Lines(killed.failures);

  // Where every change since the last fsync is lost, the stored entries
  // come back as they were; only the finished run's new entry is lost.
  StopPointReport reverted = testkit::TryEveryStopPoint(run, {Ending::PowerCutLosingChanges});
  EXPECT_EQ(Lines(reverted.failures),
            "after the last call, power cut losing unsynced changes: a finished rebuild lacks entries\n");

  StopPointReport losing = testkit::TryEveryStopPoint(run, {Ending::PowerCutLosingWrites});
  ASSERT_FALSE(losing.failures.empty());
  // Where the truncation reaches the disk, the entries are lost from the
  // moment the data file is truncated (its second open) on: the stop just
  // after that open is the first loss, and every later stop point and the
  // end of the run lose them too.
  const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(run);
  long truncation = 0, opens = 0;
  for (const auto& call : calls)
    if (call.operation == testkit::FileOperation::Open && call.target == kData && ++opens == 2) truncation = call.number;
  ASSERT_GT(truncation, 0);
  EXPECT_EQ(static_cast<long>(losing.failures.size()), losing.callsTried + 1 - truncation);
  const std::string& first = losing.failures.front();
  EXPECT_TRUE(first.starts_with("call " + std::to_string(truncation + 1) + " ")) << first;
  EXPECT_NE(first.find("the stored entries are lost"), std::string::npos) << first;
}

TEST(StopPointsTest, FindNoLossInARebuildThatSyncsInOrder) {
  const StopPointRun run = RebuildRun(true);
  StopPointReport stops = testkit::TryEveryStopPoint(run);
  EXPECT_GT(stops.callsTried, 10);
  EXPECT_TRUE(stops.failures.empty()) << Lines(stops.failures);

  StopPointReport errors = testkit::TryEveryFailure(run);
  EXPECT_EQ(errors.callsTried, stops.callsTried);
  EXPECT_TRUE(errors.failures.empty()) << Lines(errors.failures);
}

TEST(StopPointsTest, ReportTheCodeEachInjectedErrorEndsTheProgramWith) {
  StopPointRun run = RebuildRun(true);
  std::vector<std::string> seen;
  run.check = [&seen](FaultFileSystem&, int exitCode) {
    seen.push_back(std::to_string(exitCode));
    return std::string();
  };
  testkit::TryEveryFailure(run);
  const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(run);
  ASSERT_EQ(seen.size(), calls.size());
  // The data file's opening calls in order: its name looked up (a
  // directory that cannot be read still finds the exact spelling, so the
  // run goes on), the open (no free
  // descriptor: 4), the look at its mode (which a failure only skips) and
  // the one at its length (an I/O error: 160).
  const std::vector<testkit::FileOperation> opening = {testkit::FileOperation::ListDirectory,
                                                        testkit::FileOperation::Open, testkit::FileOperation::Fstat,
                                                        testkit::FileOperation::Fstat};
  for (std::size_t i = 0; i < opening.size(); ++i) EXPECT_EQ(calls[i].operation, opening[i]) << i;
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4), (std::vector<std::string>{"0", "4", "0", "160"}));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const char* expected = nullptr;
    if (calls[i].operation == testkit::FileOperation::Write) expected = "101";
    if (calls[i].operation == testkit::FileOperation::Fsync) expected = "160";
    if (calls[i].operation == testkit::FileOperation::Read) expected = "161";
    if (expected != nullptr) {
      EXPECT_EQ(seen[i], expected) << "call " << i + 1;
    }
  }
}

}  // namespace
}  // namespace orbilex
