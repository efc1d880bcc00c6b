// An import adds its entries to every category or to none: it is stopped at
// each of its file calls (killed, and with the power cut there in both
// ways), and made to fail at each; after the restart the recovery runs, and
// every category must hold either its old entries alone or the new ones in
// front of them, the same for all categories, with nothing left over.
#include "records/import_journal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records/category_storage.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "support/crc32.h"
#include "support/failure.h"
#include "testkit/fault_file_system.h"
#include "testkit/stop_points.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::StopPointReport;
using testkit::StopPointRun;

using Addresses = std::vector<std::string>;
using Books = std::array<Addresses, kCategoryCount>;

// E-Mail and WWW hold entries, FTP and TELNET none; the import adds to
// E-Mail, FTP and WWW.
const Books kBefore = {{{"a@old.example", "b@old.example"}, {}, {}, {"old.example"}}};
const Books kNew = {{{"n@new.example", "m@new.example"}, {"ftp.new.example"}, {}, {"new.example", "two.example"}}};

std::string BytesOf(const Addresses& addresses) {
  std::string bytes;
  for (const std::string& address : addresses) {
    const AddressRecord record = AddressRecord::Make(address, "d " + address);
    bytes.append(record.Stored().begin(), record.Stored().end());
  }
  return bytes;
}

ImportEntries EntriesOf(const Books& books) {
  ImportEntries entries;
  for (std::size_t i = 0; i < kCategoryCount; ++i)
    for (const std::string& address : books[i]) entries[i].push_back(AddressRecord::Make(address, "d " + address));
  return entries;
}

void PutBefore(FaultFileSystem& fs) {
  for (std::size_t i = 0; i < kCategoryCount; ++i)
    if (!kBefore[i].empty()) fs.PutFile(std::string(kDataFiles[i]), BytesOf(kBefore[i]));
}

Books After() {
  Books after = kBefore;
  for (std::size_t i = 0; i < kCategoryCount; ++i) after[i].insert(after[i].begin(), kNew[i].begin(), kNew[i].end());
  return after;
}

// Which of the two whole states the files are in: "before", "after", or
// what is wrong.
std::string StateOf(const FaultFileSystem& fs) {
  for (const std::string_view name : {ScratchFile, OwnerMarkerFile, ImportJournalFile, ImportJournalDraft})
    if (fs.Has(std::string(name))) return std::string(name) + " left over";
  for (const std::string& name : fs.Names())
    if (name.starts_with("ORBLEX.K")) return name + " kept";
  auto matches = [&fs](const Books& books) {
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
      const std::optional<std::string> bytes = fs.Contents(std::string(kDataFiles[i]));
      if (books[i].empty() ? bytes.has_value() : bytes != BytesOf(books[i])) return false;
    }
    return true;
  };
  if (matches(kBefore)) return "before";
  if (matches(After())) return "after";
  return "a part of the import, or entries lost";
}

std::string Recover() {
  try {
    RecoverInterruptedRebuild();
  } catch (const ProgramExit& exit) {
    return "the recovery stopped with " + std::to_string(exit.exitCode);
  }
  return "";
}

StopPointRun ImportRun() {
  StopPointRun run;
  run.setUp = PutBefore;
  run.program = [] { ImportIntoCategories(EntriesOf(kNew)); };
  run.check = [](FaultFileSystem& fs, int exitCode) -> std::string {
    if (std::string problem = Recover(); !problem.empty()) return problem;
    const std::string state = StateOf(fs);
    if (exitCode == 0 && state != "after") return "a finished import, then: " + state;
    if (state != "before" && state != "after") return state;
    // A second recovery finds nothing more to do.
    if (std::string problem = Recover(); !problem.empty()) return problem;
    return StateOf(fs) == state ? "" : "a second recovery changed the files";
  };
  return run;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ImportJournalTest, AStopAtAnyCallLeavesAllOrNoneOfTheNewEntries) {
  const StopPointReport report = testkit::TryEveryStopPoint(ImportRun());
  EXPECT_GT(report.callsTried, 40);
  EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
}

TEST(ImportJournalTest, AFailureAtAnyCallLeavesAllOrNoneOfTheNewEntries) {
  for (int error : {ENOSPC, EIO, EMFILE}) {
    SCOPED_TRACE(strerrorname_np(error));
    const StopPointReport report = testkit::TryEveryFailure(ImportRun(), [error](testkit::FileOperation) { return error; });
    EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
  }
}

// Once the journal is in place the import is decided: a stop at any later
// call is carried through by the recovery.
TEST(ImportJournalTest, AStopAfterTheJournalIsInPlaceFinishesTheImport) {
  const StopPointRun run = ImportRun();
  const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(run);
  long renamed = 0;
  for (const testkit::OperationRecord& call : calls)
    if (call.operation == testkit::FileOperation::Rename) renamed = call.number;
  ASSERT_GT(renamed, 0);
  // The directory's names are made durable right after the rename: from the
  // call after that on, even a power cut keeps the journal.
  for (long call = renamed + 3; call <= static_cast<long>(calls.size()); ++call) {
    SCOPED_TRACE("stopped at call " + std::to_string(call));
    FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    run.setUp(fs);
    fs.StopAt(call);
    try {
      run.program();
    } catch (const testkit::SimulatedStop&) {
    } catch (const ProgramExit&) {
    }
    fs.PowerCut(testkit::PowerCutLoss::UnsyncedWrites);
    EXPECT_EQ(Recover(), "");
    EXPECT_EQ(StateOf(fs), "after");
  }
}

TEST(ImportJournalTest, TheJournalReadsBackOnlyWhole) {
  const std::string bytes = EncodeImportJournal(EntriesOf(kNew));
  auto decode = [](const std::string& text) {
    return DecodeImportJournal(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  };
  const std::optional<ImportEntries> whole = decode(bytes);
  ASSERT_TRUE(whole.has_value());
  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    ASSERT_EQ((*whole)[i].size(), kNew[i].size());
    for (std::size_t n = 0; n < kNew[i].size(); ++n) EXPECT_EQ((*whole)[i][n].Address(), kNew[i][n]);
  }
  EXPECT_FALSE(decode(bytes.substr(0, bytes.size() - 1)).has_value());
  EXPECT_FALSE(decode(bytes + "x").has_value());
  for (std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{9}, std::size_t{30}, bytes.size() - 1}) {
    std::string torn = bytes;
    torn[at] = static_cast<char>(torn[at] ^ 1);
    EXPECT_FALSE(decode(torn).has_value()) << at;
  }
}

TEST(ImportJournalTest, ADraftOrABrokenJournalGoesAndNothingIsImported) {
  const std::string journal = EncodeImportJournal(EntriesOf(kNew));
  for (const auto& [name, bytes] : std::vector<std::pair<std::string_view, std::string>>{
           {ImportJournalDraft, journal}, {ImportJournalFile, journal.substr(0, journal.size() / 2)}}) {
    SCOPED_TRACE(name);
    FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    PutBefore(fs);
    fs.PutFile(std::string(name), bytes);
    EXPECT_EQ(Recover(), "");
    EXPECT_EQ(StateOf(fs), "before");
  }
}

// A journal laid out by hand: "ORBLXIMP", the version, the number of
// categories where one is given, a count of new entries per category
// (least significant byte first), the records, and the CRC-32 of it all.
std::string JournalBytes(std::uint8_t version, std::optional<std::uint8_t> categories,
                         const std::vector<Addresses>& books) {
  std::string bytes = "ORBLXIMP";
  bytes += static_cast<char>(version);
  if (categories) bytes += static_cast<char>(*categories);
  auto put = [&bytes](std::uint32_t number) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i));
  };
  for (const Addresses& book : books) put(static_cast<std::uint32_t>(book.size()));
  for (const Addresses& book : books) bytes += BytesOf(book);
  put(Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  return bytes;
}

std::optional<ImportEntries> Decoded(const std::string& bytes) {
  return DecodeImportJournal(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The recovery's work on the journal: "before", "after", or what is wrong.
std::string StateAfterRecoveringFrom(const std::string& journal) {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  PutBefore(fs);
  fs.PutFile(std::string(ImportJournalFile), journal);
  if (std::string problem = Recover(); !problem.empty()) return problem;
  return StateOf(fs);
}

const std::vector<Addresses> kNewBooks(kNew.begin(), kNew.end());

TEST(ImportJournalTest, TheJournalNamesItsVersionAndNumberOfCategories) {
  EXPECT_EQ(EncodeImportJournal(EntriesOf(kNew)), JournalBytes(2, kCategoryCount, kNewBooks));
}

// A stop may leave a journal of the version before across an upgrade: it
// has no number of categories, and the four counts of the four categories.
TEST(ImportJournalTest, AJournalOfTheVersionBeforeIsStillCarriedOut) {
  const std::string journal = JournalBytes(1, std::nullopt, kNewBooks);
  const std::optional<ImportEntries> read = Decoded(journal);
  ASSERT_TRUE(read.has_value());
  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    ASSERT_EQ((*read)[i].size(), kNew[i].size());
    for (std::size_t n = 0; n < kNew[i].size(); ++n) EXPECT_EQ((*read)[i][n].Address(), kNew[i][n]);
  }
  EXPECT_EQ(StateAfterRecoveringFrom(journal), "after");
}

// A journal of another shape, whole as it may be, is not misread as one of
// these categories: it goes, as one that is not whole does, and nothing of
// it is imported.
TEST(ImportJournalTest, AJournalOfAnotherShapeIsNotReadAndNothingIsImported) {
  std::vector<Addresses> three(kNewBooks.begin(), kNewBooks.end() - 1);
  std::vector<Addresses> five = kNewBooks;
  five.push_back({"fifth.example"});
  const struct {
    std::string name, journal;
  } cases[] = {
      {"a later version", JournalBytes(3, kCategoryCount, kNewBooks)},
      {"three categories", JournalBytes(2, 3, three)},
      {"five categories", JournalBytes(2, 5, five)},
      {"five categories named, four counted", JournalBytes(2, 5, kNewBooks)},
      {"version 1 with five counts", JournalBytes(1, std::nullopt, five)},
      {"version 2 without the number of categories", JournalBytes(2, std::nullopt, kNewBooks)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Decoded(c.journal).has_value());
    EXPECT_EQ(StateAfterRecoveringFrom(c.journal), "before");
  }
}

// A category that had no entries may be found with a data file holding a
// part of the new ones (the stop came while it was written): it is written
// anew, each entry once.
TEST(ImportJournalTest, ACategoryBegunFromEmptyIsWrittenAnew) {
  FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  PutBefore(fs);
  fs.PutFile(std::string(ImportJournalFile), EncodeImportJournal(EntriesOf(kNew)));
  const std::string ftp(kDataFiles[IndexOf(Category::Ftp)]);
  fs.PutFile(ftp, BytesOf(kNew[IndexOf(Category::Ftp)]).substr(0, 100));
  EXPECT_EQ(Recover(), "");
  EXPECT_EQ(StateOf(fs), "after");
}

}  // namespace
}  // namespace orbilex
