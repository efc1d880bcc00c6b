// The record-file primitives give the same results on the in-memory fault
// file system as on the real one: the same files, failure codes and output.
// Each case also states the right result, so both must be right, not just
// alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/address_file.h"
#include "records/category_storage.h"
#include "records/scratch_copy.h"
#include "support/failure.h"
#include "support/file_system.h"
#include "testkit/fault_file_system.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::ScopedFileSystem;
using testkit::TempDirectory;

// Gives the stored bytes of one record, so that a case can state a whole file by joining records:
// Record("a") + Record("c") is a file of two.
std::string Record(std::string_view address, std::string_view description = "d") {
  const AddressRecord record = AddressRecord::Make(address, description);
  return std::string(record.Stored().begin(), record.Stored().end());
}

// The surroundings a case runs in. RunIn fills them through the two Put methods, lets the case
// work by plain relative names, then takes the Listing. The listings of the two worlds are
// compared as strings, so both overrides must produce the same format to the byte.
class World {
 public:
  virtual ~World() = default;
  virtual void PutFile(const std::string& name, const std::string& bytes, bool readOnly) = 0;
  virtual void PutDirectory(const std::string& name) = 0;
  // Every entry as "name=bytes" or "name/", in name order.
  virtual std::string Listing() = 0;
};

class RealWorld : public World {
 public:
  void PutFile(const std::string& name, const std::string& bytes, bool readOnly) override {
    testkit::WriteFileBytes(name, bytes);
    // The mode is set after the bytes are in, since a file that is already read-only would refuse
    // them.
    if (readOnly) ::chmod(name.c_str(), 0444);
  }
  void PutDirectory(const std::string& name) override { std::filesystem::create_directory(name); }
  std::string Listing() override {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      std::string name = entry.path().filename().string();
      entries.push_back(entry.is_directory() ? name + "/" : name + "=" + testkit::ReadFileBytes(name));
    }
    // A directory iterator gives its entries in no set order, so they are sorted here to make the
    // string comparable.
    std::sort(entries.begin(), entries.end());
    std::string listing;
    for (const std::string& entry : entries) listing += entry + "\n";
    return listing;
  }

 private:
  // PutFile uses relative names and Listing reads ".", so this member must have made its own
  // directory the current one before the first call.
  TempDirectory directory_;
};

class FaultWorld : public World {
 public:
  void PutFile(const std::string& name, const std::string& bytes, bool readOnly) override {
    fs_.PutFile(name, bytes, readOnly ? 0444 : 0644);
  }
  void PutDirectory(const std::string& name) override { fs_.PutDirectory(name); }
  std::string Listing() override {
    std::string listing;
    for (const std::string& name : fs_.Names()) {
      // An entry without contents is taken for a directory and listed as "name/". The order is the
      // one Names() gives; nothing is sorted here, so it has to agree with the sorted order of the
      // real world.
      std::optional<std::string> bytes = fs_.Contents(name);
      listing += bytes ? name + "=" + *bytes + "\n" : name + "/\n";
    }
    return listing;
  }

 private:
  FaultFileSystem fs_;
  // Declared after fs_, so it is set up once fs_ exists and is gone before fs_ is destroyed.
  // Swapping the two members would leave a destroyed file system installed for a moment.
  ScopedFileSystem installed_{fs_};
};

struct Outcome {
  int exitCode = 0;
  std::string output;  // the run-time error line of the failure that stopped it
  // Filled through a reference while the case runs, so what was noted before a failure is kept.
  std::string notes;   // what the case itself observed
  std::string files;
};

// One scenario with its right result. The error text has no expected value here: the test checks
// that it is present exactly when exitCode is not 0, and that both worlds give the same one.
struct Case {
  const char* what;
  std::function<void(World&)> setUp;
  std::function<void(std::string& notes)> run;
  int exitCode;
  std::string notes;
  std::string files;
};

// Runs one case and collects what can be compared. A ProgramExit becomes an exit code, and a run
// that simply returns keeps 0; an exception of another type passes through and fails the test. The
// listing is taken after the try block, when the RecordFile objects of the case have been
// destroyed even if it was stopped halfway.
Outcome RunIn(World& world, const Case& c) {
  c.setUp(world);
  Outcome outcome;
  try {
    c.run(outcome.notes);
  } catch (const ProgramExit& exit) {
    outcome.exitCode = exit.exitCode;
    if (exit.failure) outcome.output = RuntimeErrorText(*exit.failure);
  }
  outcome.files = world.Listing();
  return outcome;
}

// These two names have static storage, so the lambdas in Cases can use them without capturing
// anything.
const std::string kData{StorageOf(Category::Email).dataFile};
const std::string kScratch{ScratchFile};

std::string Entry(const std::string& name, const std::string& bytes) { return name + "=" + bytes + "\n"; }

void PutRecords(World& world, const std::vector<std::string>& addresses) {
  std::string bytes;
  for (const std::string& address : addresses) bytes += Record(address);
  world.PutFile(kData, bytes, false);
}

// Copies the data file into the scratch file and creates the data file anew.
void CopyOutAndTruncate(RecordFile& data, RecordFile& scratch) {
  // Create empties the data file, so it comes after the copy is complete and both files are
  // closed. On return the data file is open and empty, and the scratch file is open at its first
  // record.
  data.OpenExisting(kData);
  scratch.Create(kScratch);
  // CopyRecords reads before it looks for the end, so an empty data file stops here with 100. The
  // data file has not been created anew by then, and the case for it expects both files to remain,
  // each without bytes.
  CopyRecords(data, scratch);
  data.Close();
  scratch.Close();
  data.Create(kData);
  scratch.OpenExisting(kScratch);
}

// Ends a rebuild. Both files are closed before either is removed, and the data file stays only if
// something was written to it.
void FinishRebuild(RecordFile& data, RecordFile& scratch) {
  data.Close();
  scratch.Close();
  EraseFile(kScratch);
  RemoveIfEmpty(kData);
}

// The table is built once, and each case runs twice, first in the real world and then in the fault
// one. The lambdas hold no state, so the second run starts like the first.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a rebuild that puts a new record first",
       [](World& w) { PutRecords(w, {"a", "b", "c"}); },
       [](std::string&) {
         RecordFile data, scratch;
         CopyOutAndTruncate(data, scratch);
         data.WriteRecord(AddressRecord::Make("n", "d"));
         CopyRecords(scratch, data);
         FinishRebuild(data, scratch);
       },
       0, "", Entry(kData, Record("n") + Record("a") + Record("b") + Record("c"))},
      {"a rebuild that leaves one record out",
       [](World& w) { PutRecords(w, {"a", "b", "c"}); },
       [](std::string& notes) {
         RecordFile data, scratch;
         CopyOutAndTruncate(data, scratch);
         // RecordCount tells the size of the whole file and leaves the position alone: it gives 3
         // here, and the loop still reads a, b and c.
         notes = std::to_string(scratch.RecordCount());
         AddressRecord record;
         while (!scratch.AtEnd()) {
           scratch.ReadRecord(record);
           if (record.Address() != "b") data.WriteRecord(record);
         }
         FinishRebuild(data, scratch);
       },
       0, "3", Entry(kData, Record("a") + Record("c"))},
      {"a rebuild that leaves nothing removes the data file",
       [](World& w) { PutRecords(w, {"a"}); },
       [](std::string&) {
         RecordFile data, scratch;
         CopyOutAndTruncate(data, scratch);
         FinishRebuild(data, scratch);
       },
       0, "", ""},
      {"a partial last record ends reading with 100",
       [](World& w) { w.PutFile(kData, Record("a") + Record("b") + std::string(16, 'x'), false); },
       [](std::string& notes) {
         // After a and b, 16 bytes are left, so AtEnd is still false and the third ReadRecord
         // fails with 100. The notes already hold "a b ", and the file keeps its odd tail.
         RecordFile data;
         data.OpenExisting(kData);
         AddressRecord record;
         while (!data.AtEnd()) {
           data.ReadRecord(record);
           notes += std::string(record.Address()) + " ";
         }
       },
       100, "a b ", Entry(kData, Record("a") + Record("b") + std::string(16, 'x'))},
      {"copying an empty file reads past its end",
       [](World& w) { w.PutFile(kData, "", false); },
       [](std::string&) {
         RecordFile data, scratch;
         CopyOutAndTruncate(data, scratch);
       },
       100, "", Entry(kScratch, "") + Entry(kData, "")},
      {"removing a data file that holds no record", [](World& w) { w.PutFile(kData, "", false); },
       [](std::string&) { RemoveIfEmpty(kData); }, 0, "", ""},
      {"keeping a data file that holds a record", [](World& w) { PutRecords(w, {"a"}); },
       [](std::string&) { RemoveIfEmpty(kData); }, 0, "", Entry(kData, Record("a"))},
      {"opening a missing file", [](World&) {}, [](std::string&) { RecordFile().OpenExisting(kData); }, 2, "", ""},
      {"erasing a missing file", [](World&) {}, [](std::string&) { EraseFile(kScratch); }, 2, "", ""},
      {"opening a read-only file", [](World& w) { w.PutFile(kData, Record("a"), true); },
       [](std::string&) { RecordFile().OpenExisting(kData); }, 5, "", Entry(kData, Record("a"))},
      {"creating over a read-only file", [](World& w) { w.PutFile(kData, Record("a"), true); },
       [](std::string&) { RecordFile().Create(kData); }, 5, "", Entry(kData, Record("a"))},
      {"opening a directory", [](World& w) { w.PutDirectory(kData); },
       [](std::string&) { RecordFile().OpenExisting(kData); }, 5, "", kData + "/\n"},
      {"creating over a directory", [](World& w) { w.PutDirectory(kData); },
       [](std::string&) { RecordFile().Create(kData); }, 5, "", kData + "/\n"},
      {"the scratch file is one file whatever the case of its name",
       [](World& w) { w.PutFile("ORBLEX.$$$", Record("old"), false); },
       [](std::string& notes) {
         // Three spellings must reach one entry. Create empties the existing file and keeps its
         // stored name, so "old" is replaced by "new", and RemoveIfEmpty finds a record and leaves
         // it. Telling the spellings apart would show as "absent" and a second entry in the
         // listing.
         notes += FileExists("orblex.$$$") ? "present " : "absent ";
         RecordFile scratch;
         scratch.Create("orblex.$$$");
         scratch.WriteRecord(AddressRecord::Make("new", "d"));
         scratch.Close();
         RemoveIfEmpty("Orblex.$$$");
       },
       0, "present ", Entry("ORBLEX.$$$", Record("new"))},
      {"only regular files exist",
       [](World& w) {
         w.PutDirectory("orblex.001");
         w.PutFile("orblex.002", "", true);
       },
       [](std::string& notes) {
         // One digit for each name in turn, giving 001000. Only the third counts: a regular file,
         // found in another letter case although it is read-only. The missing name, the directory,
         // the name with a trailing slash and the two dot names do not.
         for (const char* name : {"orblex.000", "orblex.001", "ORBLEX.002", "orblex.002/", ".", ".."})
           notes += FileExists(name) ? "1" : "0";
       },
       0, "001000", "orblex.001/\n" + Entry("orblex.002", "")},
      {"a write after reads goes to the position",
       [](World& w) { PutRecords(w, {"a", "b", "c"}); },
       [](std::string& notes) {
         // Reading a leaves the position at the second record, so x replaces b and the next read
         // gives c. The count stays 3 because the write overwrites and does not insert. A write
         // placed where buffered reading had got to would land elsewhere.
         RecordFile data;
         data.OpenExisting(kData);
         AddressRecord record;
         data.ReadRecord(record);
         data.WriteRecord(AddressRecord::Make("x", "d"));
         notes += data.AtEnd() ? "end " : "more ";
         data.ReadRecord(record);
         notes += std::string(record.Address()) + " " + std::to_string(data.RecordCount());
         notes += data.AtEnd() ? " end" : " more";
         data.Close();
       },
       0, "more c 3 end", Entry(kData, Record("a") + Record("x") + Record("c"))},
      {"an exclusive lock keeps out a second descriptor until it closes",
       [](World& w) { w.PutFile("lock", "", false); },
       [](std::string& notes) {
         // Both descriptors belong to this one process, so the lock has to be tied to the open
         // file: a lock owned by the process would let the second one through.
         int first = Files().Open("lock", O_RDWR, 0);
         int second = Files().Open("lock", O_RDWR, 0);
         notes += std::to_string(Files().Lock(first, true, false));
         int refused = Files().Lock(second, false, false);
         // errno means something only after a failure. A refusal for another reason would leave
         // "-1" without "busy" and so fail the comparison.
         notes += " " + std::to_string(refused) + (refused != 0 && errno == EWOULDBLOCK ? " busy" : "");
         Files().Close(first);
         notes += " " + std::to_string(Files().Lock(second, true, false));
         Files().Close(second);
       },
       0, "0 -1 busy 0", Entry("lock", "")},
  };
  return cases;
}

TEST(RecordFilesOnFaultFileSystemTest, GiveTheSameResultsAsOnTheRealFileSystem) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Outcome real, fault;
    {
      // Each world lives in its own block, so the real one is torn down before the fault one is
      // installed.
      RealWorld world;
      real = RunIn(world, c);
    }
    {
      FaultWorld world;
      fault = RunIn(world, c);
    }
    // The real result is checked against the stated one, then the fault result against the real
    // one, so a failure shows which side is wrong. These are EXPECTs, so the remaining cases still
    // run.
    EXPECT_EQ(real.exitCode, c.exitCode);
    EXPECT_EQ(real.notes, c.notes);
    EXPECT_EQ(real.files, c.files);
    EXPECT_EQ(real.output.empty(), c.exitCode == 0);
    EXPECT_EQ(fault.exitCode, real.exitCode);
    EXPECT_EQ(fault.notes, real.notes);
    EXPECT_EQ(fault.files, real.files);
    EXPECT_EQ(fault.output, real.output);
  }
}

}  // namespace
}  // namespace orbilex
