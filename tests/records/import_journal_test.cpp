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
#include "records/data_file_rebuild.h"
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
// Imports into one category, which the import rebuilds as it writes the
// journal: one with entries, one without a data file.
const Books kWwwOnly = {{{}, {}, {}, {"new.example", "two.example"}}};
const Books kTelnetOnly = {{{}, {}, {"telnet.new.example"}, {}}};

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

Books After(const Books& fresh) {
  Books after = kBefore;
  for (std::size_t i = 0; i < kCategoryCount; ++i) after[i].insert(after[i].begin(), fresh[i].begin(), fresh[i].end());
  return after;
}

// Which of the two whole states the files are in: "before", "after", or
// what is wrong.
std::string StateOf(const FaultFileSystem& fs, const Books& fresh = kNew) {
  for (const std::string_view name : {ScratchFile, OwnerMarkerFile, ImportJournalFile, ImportJournalDraft, RebuildFile})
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
  if (matches(After(fresh))) return "after";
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

StopPointRun ImportRun(const Books& fresh = kNew) {
  StopPointRun run;
  run.setUp = PutBefore;
  run.program = [fresh] { ImportIntoCategories(EntriesOf(fresh)); };
  run.check = [fresh](FaultFileSystem& fs, int exitCode) -> std::string {
    if (std::string problem = Recover(); !problem.empty()) return problem;
    const std::string state = StateOf(fs, fresh);
    if (exitCode == 0 && state != "after") return "a finished import, then: " + state;
    if (state != "before" && state != "after") return state;
    // A second recovery finds nothing more to do.
    if (std::string problem = Recover(); !problem.empty()) return problem;
    return StateOf(fs, fresh) == state ? "" : "a second recovery changed the files";
  };
  return run;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const struct {
  const char* name;
  const Books& fresh;
  long fewestCalls;  // that the import makes
} kImports[] = {{"three categories", kNew, 40}, {"WWW alone", kWwwOnly, 20}, {"TELNET alone", kTelnetOnly, 15}};

TEST(ImportJournalTest, AStopAtAnyCallLeavesAllOrNoneOfTheNewEntries) {
  for (const auto& import : kImports) {
    SCOPED_TRACE(import.name);
    const StopPointReport report = testkit::TryEveryStopPoint(ImportRun(import.fresh));
    EXPECT_GT(report.callsTried, import.fewestCalls);
    EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
  }
}

TEST(ImportJournalTest, AFailureAtAnyCallLeavesAllOrNoneOfTheNewEntries) {
  for (const auto& import : kImports)
    for (int error : {ENOSPC, EIO, EMFILE}) {
      SCOPED_TRACE(std::string(import.name) + ", " + strerrorname_np(error));
      const StopPointReport report =
          testkit::TryEveryFailure(ImportRun(import.fresh), [error](testkit::FileOperation) { return error; });
      EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
    }
}

// Once the journal is in place the import is decided: a stop at any later
// call is carried through by the recovery.
TEST(ImportJournalTest, AStopAfterTheJournalIsInPlaceFinishesTheImport) {
  for (const auto& import : kImports) {
    SCOPED_TRACE(import.name);
    const StopPointRun run = ImportRun(import.fresh);
    const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(run);
    long renamed = 0;
    for (const testkit::OperationRecord& call : calls)
      if (call.operation == testkit::FileOperation::Rename &&
          call.target == std::string(ImportJournalDraft) + " -> " + std::string(ImportJournalFile))
        renamed = call.number;
    ASSERT_GT(renamed, 0);
    // The directory's names are made durable right after the rename: from
    // the call after that on, even a power cut keeps the journal.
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
      EXPECT_EQ(StateOf(fs, import.fresh), "after");
    }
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

void PutCount(std::string& bytes, std::uint32_t number) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i));
}

void PutSeal(std::string& bytes) {
  PutCount(bytes, Crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

// A journal of an earlier version laid out by hand: "ORBLXIMP", the
// version, the number of categories where one is given, a count of new
// entries per category (least significant byte first), the records, and
// the CRC-32 of it all.
std::string JournalBytes(std::uint8_t version, std::optional<std::uint8_t> categories,
                         const std::vector<Addresses>& books) {
  std::string bytes = "ORBLXIMP";
  bytes += static_cast<char>(version);
  if (categories) bytes += static_cast<char>(*categories);
  for (const Addresses& book : books) PutCount(bytes, static_cast<std::uint32_t>(book.size()));
  for (const Addresses& book : books) bytes += BytesOf(book);
  PutSeal(bytes);
  return bytes;
}

// One of version 3, laid out by hand: "ORBLXIMP", 3, the number of
// categories; each entry as it comes, its category's number and its
// record; the counts (those of the entries, unless others are given); the
// CRC-32.
using Counts = std::array<std::uint32_t, kCategoryCount>;
std::string Version3Bytes(const std::vector<std::pair<std::size_t, std::string>>& entries,
                          std::uint8_t categories = kCategoryCount, std::optional<Counts> counted = std::nullopt) {
  std::string bytes = "ORBLXIMP";
  bytes += static_cast<char>(3);
  bytes += static_cast<char>(categories);
  Counts counts{};
  for (const auto& [category, address] : entries) {
    bytes += static_cast<char>(category);
    bytes += BytesOf({address});
    if (category < kCategoryCount) ++counts[category];
  }
  for (std::uint32_t count : counted.value_or(counts)) PutCount(bytes, count);
  PutSeal(bytes);
  return bytes;
}

// The entries of the books, category after category.
std::vector<std::pair<std::size_t, std::string>> InCategoryOrder(const Books& books) {
  std::vector<std::pair<std::size_t, std::string>> entries;
  for (std::size_t i = 0; i < kCategoryCount; ++i)
    for (const std::string& address : books[i]) entries.emplace_back(i, address);
  return entries;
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
  const std::string journal = EncodeImportJournal(EntriesOf(kNew));
  EXPECT_EQ(journal, Version3Bytes(InCategoryOrder(kNew)));
  EXPECT_EQ(journal.size(), ImportJournalSize(InCategoryOrder(kNew).size()));
}

// Written as the entries come, a journal holds the categories mixed: each
// category gets its own entries, in their order.
TEST(ImportJournalTest, AJournalOfMixedCategoriesGivesEachItsOwnInOrder) {
  const std::string journal = Version3Bytes({{3, "new.example"},
                                             {0, "n@new.example"},
                                             {1, "ftp.new.example"},
                                             {3, "two.example"},
                                             {0, "m@new.example"}});
  EXPECT_EQ(StateAfterRecoveringFrom(journal), "after");
}

// A stop may leave a journal of an earlier version across an upgrade:
// version 2 has the counts in its head and each category's records
// together; version 1 has no number of categories, and the four counts of
// the four categories.
TEST(ImportJournalTest, AJournalOfAnEarlierVersionIsStillCarriedOut) {
  for (const std::string& journal :
       {JournalBytes(1, std::nullopt, kNewBooks), JournalBytes(2, kCategoryCount, kNewBooks)}) {
    SCOPED_TRACE(static_cast<int>(journal[8]));
    const std::optional<ImportEntries> read = Decoded(journal);
    ASSERT_TRUE(read.has_value());
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
      ASSERT_EQ((*read)[i].size(), kNew[i].size());
      for (std::size_t n = 0; n < kNew[i].size(); ++n) EXPECT_EQ((*read)[i][n].Address(), kNew[i][n]);
    }
    EXPECT_EQ(StateAfterRecoveringFrom(journal), "after");
  }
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
      {"a later version", JournalBytes(4, kCategoryCount, kNewBooks)},
      {"version 3 laid out as version 2", JournalBytes(3, kCategoryCount, kNewBooks)},
      {"version 3 of five categories", Version3Bytes(InCategoryOrder(kNew), 5)},
      {"version 3 counting its entries in other categories", Version3Bytes(InCategoryOrder(kNew), kCategoryCount,
                                                                          Counts{1, 2, 0, 2})},
      {"version 3 with an entry of no category", Version3Bytes({{7, "x.example"}}, kCategoryCount, Counts{1, 0, 0, 0})},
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
