// Records are written behind in blocks: they reach the file in order, in
// few large writes, and always before anything that must come after them
// (a read of the same file, an fsync, a wait for a key, the end of the
// program), so the files look as if every record had been written at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "console/text_screen.h"
#include "testkit/data_file_fixture.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/fault_file_system.h"
#include "testkit/temp_directory.h"
#include "testkit/watched_file_system.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::ExitCodeOf;
using testkit::ReadEntries;
using testkit::ReadFileBytes;
using testkit::RecordBytes;
using testkit::WriteDataFile;

using RecordFileBlocksTest = testkit::ConsoleTestInDirectory;

std::vector<Entry> ManyEntries(int count) {
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) entries.emplace_back("site" + std::to_string(i), "entry " + std::to_string(i));
  return entries;
}

TEST_F(RecordFileBlocksTest, ALongCopyIsWrittenInOrderInBlocksThatEndAt64KiBBoundaries) {
  std::vector<Entry> entries = ManyEntries(1000);
  WriteDataFile("orblex.000", entries);
  testkit::WatchedFileSystem watched;
  RecordFile source, target;
  source.OpenExisting("orblex.000");
  target.Create("ORBLEX.$$$");
  CopyRecords(source, target);
  source.Close();
  target.Close();
  EXPECT_EQ(watched.WriteSizes("ORBLEX.$$$"), (std::vector<std::size_t>{65536, 65536, 142000 - 2 * 65536}));
  EXPECT_EQ(ReadEntries("ORBLEX.$$$"), entries);
}

TEST_F(RecordFileBlocksTest, ReadingAfterWritingOneOpenFileFindsTheRecordsWritten) {
  WriteDataFile("orblex.001", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  RecordFile file;
  AddressRecord record;
  file.OpenExisting("orblex.001");
  file.WriteRecord(AddressRecord::Make("x", "9"));  // over "a"
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), "b");
  file.WriteRecord(AddressRecord::Make("y", "8"));  // over "c"
  EXPECT_TRUE(file.AtEnd());
  file.WriteRecord(AddressRecord::Make("z", "7"));  // after the end
  EXPECT_EQ(file.RecordCount(), 4);
  file.Close();
  EXPECT_EQ(ReadEntries("orblex.001"), (std::vector<Entry>{{"x", "9"}, {"b", "2"}, {"y", "8"}, {"z", "7"}}));
}

TEST_F(RecordFileBlocksTest, RunsOfReadsAndWritesOnOneOpenFileMatchAPlainModel) {
  // Passes over the file, each a mix of runs of every length, so that reads
  // and writes start and end at every kind of place: within a block, at its
  // end, across it. Writes at the end add records.
  std::vector<Entry> model = ManyEntries(1200);
  WriteDataFile("orblex.002", model);
  unsigned seed = 12345;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  AddressRecord record;
  for (int pass = 0; pass < 8; ++pass) {
    RecordFile file;
    file.OpenExisting("orblex.002");
    std::size_t position = 0;
    for (int run = 0; position < model.size() || run % 4 != 3; ++run) {
      const bool reading = position < model.size() && next(3) != 0;
      for (unsigned n = 1 + next(600); n > 0 && (!reading || position < model.size()); --n) {
        if (reading) {
          file.ReadRecord(record);
          ASSERT_EQ(record.Address(), model[position].first) << "pass " << pass << ", record " << position;
        } else {
          Entry entry{"w" + std::to_string(pass) + "." + std::to_string(run) + "." + std::to_string(n), "x"};
          file.WriteRecord(AddressRecord::Make(entry.first, entry.second));
          if (position == model.size()) model.push_back(entry);
          else model[position] = entry;
        }
        ++position;
        ASSERT_EQ(file.AtEnd(), position == model.size());
        ASSERT_EQ(file.RecordCount(), static_cast<long>(model.size()));
      }
      if (position == model.size() && model.size() > 3000) break;
    }
    file.Close();
    ASSERT_EQ(ReadEntries("orblex.002"), model) << "pass " << pass;
  }
}

TEST_F(RecordFileBlocksTest, RecordsWrittenBeforeTheProgramStopsAreInTheFile) {
  // The source's partial last record stops the copy with code 100; the
  // records copied before it are in the target, as the program leaves it.
  WriteDataFile("orblex.003", {{"a", "1"}, {"b", "2"}});
  testkit::WriteFileBytes("orblex.003", ReadFileBytes("orblex.003") + "partial");
  EXPECT_EQ(ExitCodeOf([] {
              RecordFile source, target;
              source.OpenExisting("orblex.003");
              target.Create("ORBLEX.$$$");
              CopyRecords(source, target);
            }),
            kReadPastEnd);
  EXPECT_EQ(ReadEntries("ORBLEX.$$$"), (std::vector<Entry>{{"a", "1"}, {"b", "2"}}));
}

// On the in-memory file system, whose power cut loses what no fsync made
// durable and whose disk can be made to fill up.
class RecordFileBlocksOnFaultFileSystemTest : public testkit::ConsoleTest {
 protected:
  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed{fs};
};

TEST_F(RecordFileBlocksOnFaultFileSystemTest, ASyncMakesEveryRecordWrittenDurable) {
  std::vector<Entry> entries = ManyEntries(500);
  RecordFile file;
  file.Create("orblex.000");
  for (const auto& [address, description] : entries) file.WriteRecord(AddressRecord::Make(address, description));
  file.Sync();
  IoCheck(SyncDirectory());
  fs.PowerCut();
  EXPECT_EQ(fs.Contents("orblex.000"), RecordBytes(entries));
}

TEST_F(RecordFileBlocksOnFaultFileSystemTest, AFullDiskKeepsWhatFitsAndStopsWith101) {
  std::string stored = RecordBytes(ManyEntries(1000));
  fs.PutFile("orblex.000", stored);
  fs.SetCapacity(stored.size() + 70'000);  // one block and a part of the next
  std::optional<int> exitCode = ExitCodeOf([] {
    RecordFile source, target;
    source.OpenExisting("orblex.000");
    target.Create("ORBLEX.$$$");
    CopyRecords(source, target);
    target.Close();
  });
  EXPECT_EQ(exitCode, kDiskFull);
  EXPECT_EQ(fs.Contents("ORBLEX.$$$"), stored.substr(0, 70'000));
}

}  // namespace
}  // namespace orbilex
