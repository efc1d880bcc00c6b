// Add and Delete lose no entry, however they end: each is stopped at every
// file call it makes (as a kill stops it, then also with the power cut
// there) and made to fail at every call (disk full, I/O error, no free
// descriptor); then the restarted program's start-up recovery runs, and
// every entry stored before must be in its category, in order, with the
// new entry at most once and nothing in another category.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "addressbook/add_address.h"
#include "addressbook/book_access.h"
#include "addressbook/delete_address.h"
#include "records/data_file_rebuild.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "console/text_screen.h"
#include "fault_books.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "testkit/stop_points.h"

namespace orbilex {
namespace {

using testkit::Books;
using testkit::Ending;
using testkit::Entry;
using testkit::FaultFileSystem;
using testkit::Lines;
using testkit::FileOperation;
using testkit::StopPointReport;
using testkit::StopPointRun;

const Books kStored = {{
    {{"a@one.example", "first"}, {"b@two.example", "second"}},
    {{"ftp.one.example", "files"}},
    {{"bbs.example", "board"}, {"dup.example", "twin one"}, {"mud.example", "game"}, {"dup.example", "twin two"}},
    {{"www.one.example", "one"}, {"www.two.example", "two"}, {"www.three.example", "three"}},
}};

struct Scenario {
  std::string name;
  Category category;
  bool add;                  // Add, or else Delete
  std::string keys;          // typed at the form or the prompt (spaces follow)
  std::vector<Entry> before;  // the category's entries before
  std::vector<Entry> after;   // and once the operation has run through
};

// A WWW category of that many entries, each its own.
std::vector<Entry> ManyEntries(int count) {
  std::vector<Entry> entries;
  for (int i = 1; i <= count; ++i)
    entries.emplace_back("www.site" + std::to_string(i) + ".example", "no. " + std::to_string(i));
  return entries;
}

// An Add of one more entry to a WWW of that many entries, and a Delete of
// one of them (the middle one), with the most calls of a rebuild: each
// file spans more than one block of a record file.
std::vector<Scenario> LargeScenarios(int count) {
  const std::vector<Entry> many = ManyEntries(count);
  std::vector<Entry> added = many, deleted = many;
  added.insert(added.begin(), {"www.new.example", "new one"});
  const Entry middle = many[static_cast<std::size_t>(count / 2)];
  deleted.erase(deleted.begin() + count / 2);
  const std::string size = std::to_string(count);
  return {
      {"Add to a WWW of " + size, Category::Www, true, "www.new.example\rnew one\r", many, added},
      {"Delete one of a WWW of " + size, Category::Www, false, middle.first + "\r", many, deleted},
  };
}

// The small scenarios, each showing one way through Add or Delete.
std::vector<Scenario> SmallScenarios() {
  const auto& telnet = kStored[IndexOf(Category::Telnet)];
  const auto& www = kStored[IndexOf(Category::Www)];
  std::vector<Entry> wwwAfter = www;
  wwwAfter.insert(wwwAfter.begin(), {"www.new.example", "new one"});
  return {
      {"Add to WWW", Category::Www, true, "www.new.example\rnew one\r", www, wwwAfter},
      {"Add to an empty FTP", Category::Ftp, true, "ftp.new.example\rnew\r", {}, {{"ftp.new.example", "new"}}},
      {"Add a rejected E-Mail address", Category::Email, true, "no-at-sign\rx\r", kStored[0], kStored[0]},
      {"Add nothing to TELNET", Category::Telnet, true, "\x1b", telnet, telnet},
      {"Delete twins from TELNET", Category::Telnet, false, "dup.example\r", telnet,
       {{"bbs.example", "board"}, {"mud.example", "game"}}},
      {"Delete the last E-Mail entry", Category::Email, false, "only@one.example\r", {{"only@one.example", "x"}}, {}},
      {"Delete nothing from WWW", Category::Www, false, "www.none.example\r", www, www},
  };
}

// Every scenario: the small ones, and a rebuild of files of more than one
// block; the whole sweep has one of 1 entry and of 2,000 as well.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios = SmallScenarios();
  std::vector<int> sizes = {500};
  if (testkit::FullSweep()) sizes = {1, 500, 2000};
  for (int size : sizes)
    for (Scenario& large : LargeScenarios(size)) scenarios.push_back(std::move(large));
  return scenarios;
}

Books BooksOf(const Scenario& scenario) {
  Books books = kStored;
  books[IndexOf(scenario.category)] = scenario.before;
  return books;
}

// The run of one scenario; check adds what it knows of the ending.
StopPointRun RunOf(const Scenario& scenario, std::function<std::string(int exitCode)> checkExitCode) {
  StopPointRun run;
  const Books books = BooksOf(scenario);
  run.setUp = [books](FaultFileSystem& fs) { testkit::PutBooks(fs, books); };
  run.program = [scenario] {
    HeadlessBackend& keys = testkit::FreshScreen(0);
    keys.Keys(scenario.keys);
    for (int i = 0; i < 4; ++i) keys.Key(' ');
    if (scenario.add) {
      AddAddress(scenario.category);
    } else {
      DeleteAddress(scenario.category);
    }
  };
  run.check = [books, scenario, checkExitCode](FaultFileSystem& fs, int exitCode) -> std::string {
    std::string problem = checkExitCode(exitCode);
    if (!problem.empty()) return problem;
    if (std::optional<int> stopped = testkit::RecoverAsAtStartUp())
      return "the recovery stopped with " + std::to_string(*stopped);
    // A run that went through has its result; any other one may have
    // either, but nothing in between.
    std::vector<std::vector<Entry>> allowed = {scenario.after};
    if (exitCode != 0) allowed.push_back(scenario.before);
    return testkit::CheckBooks(fs, books, scenario.category, allowed);
  };
  return run;
}

TEST(InterruptedRebuild, NoStopOrPowerCutLosesAnEntry) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    StopPointRun run = RunOf(scenario, [](int exitCode) {
      return exitCode == 0 || exitCode == -1 ? "" : "ended with " + std::to_string(exitCode);
    });
    StopPointReport report = testkit::TryEveryStopPoint(run);
    EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
    std::cout << "[ stops    ] " << scenario.name << ": " << report.callsTried + 1
              << " stop points, each killed and with two kinds of power cut, "
              << (report.failures.empty() ? "none lost an entry" : "some lost entries") << "\n";
  }
}

// Once the new entry is being written, a stop finishes the Add: the entry
// the user typed is kept, first, and every old one after it.
TEST(InterruptedRebuild, AStopAfterTheEntryWasTypedFinishesTheAdd) {
  for (const Scenario& scenario : Scenarios()) {
    if (!scenario.add || scenario.after == scenario.before) continue;
    SCOPED_TRACE(scenario.name);
    StopPointRun run = RunOf(scenario, [](int) { return std::string(); });
    const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(run);
    // From the new data file's first write on, the owner marker holding the
    // new entry is on disk.
    long firstWrite = 0;
    for (const testkit::OperationRecord& call : calls)
      if (call.operation == FileOperation::Write && call.target == RebuildFile) {
        firstWrite = call.number;
        break;
      }
    ASSERT_GT(firstWrite, 0);
    for (Ending ending : {Ending::Kill, Ending::PowerCutLosingWrites})
      for (long call = firstWrite; call <= static_cast<long>(calls.size()); ++call) {
        SCOPED_TRACE("stopped at call " + std::to_string(call) + ", " + std::string(testkit::NameOf(ending)));
        FaultFileSystem fs;
        testkit::ScopedFileSystem installed(fs);
        // A stop at a close is raised by the next call, or shows as the
        // failure of the calls after it.
        EXPECT_EQ(testkit::RunWithFault(run, fs, testkit::Fault{testkit::Fault::Kind::Stop, call, ending, 0}), -1);
        EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
        EXPECT_EQ(testkit::CheckBooks(fs, BooksOf(scenario), scenario.category, {scenario.after}), "");
      }
  }
}

// The code a failing call ends the program with: a read's I/O error is a
// read fault, everything else is in the one table.
int CodeFor(FileOperation operation, int error) {
  return operation == FileOperation::Read && error == EIO ? kReadFault : FailureFromErrno(error);
}

TEST(InterruptedRebuild, AFailingCallStopsWithItsCodeAndLosesNoEntry) {
  for (const Scenario& scenario : Scenarios())
    for (int error : {ENOSPC, EIO, EMFILE}) {
      SCOPED_TRACE(scenario.name + ", " + strerrorname_np(error));
      FileOperation failed = FileOperation::Open;
      // A failure that the presence test or the lock's release tolerates
      // lets the run go through: it must then have its whole result.
      StopPointRun run = RunOf(scenario, [&failed, error](int exitCode) -> std::string {
        if (exitCode == 0 || exitCode == CodeFor(failed, error)) return "";
        return "ended with " + std::to_string(exitCode) + ", not " + std::to_string(CodeFor(failed, error));
      });
      StopPointReport report = testkit::TryEveryFailure(run, [&failed, error](FileOperation operation) {
        failed = operation;
        return error;
      });
      EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
      std::cout << "[ failures ] " << scenario.name << ", " << strerrorname_np(error) << ": " << report.callsTried
                << " failing calls, " << (report.failures.empty() ? "none lost an entry" : "some lost entries")
                << "\n";
    }
}

// A write cut short (half of it written, then the disk full) stops the
// program with 101, wherever it comes, and loses nothing.
TEST(InterruptedRebuild, ATornWriteStopsWithDiskFullAndLosesNoEntry) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.name);
    StopPointRun run = RunOf(scenario, [](int exitCode) {
      return exitCode == 0 || exitCode == kDiskFull ? "" : "ended with " + std::to_string(exitCode);
    });
    StopPointReport report = testkit::TryEveryTornWrite(run);
    EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
    std::cout << "[ tears    ] " << scenario.name << ": every write of " << report.callsTried << " calls torn, "
              << (report.failures.empty() ? "none lost an entry" : "some lost entries") << "\n";
  }
}

// Another copy, waiting for the lock, goes on when the copy that held it is
// killed, at whichever call: before it reads anything it puts back what the
// killed one left, and so lists, finds, reports and rebuilds every entry.
struct WaitingOperation {
  const char* name;
  std::function<void(Category)> run;
  std::string keys;
  enum class Shows { Listing, Report, Nothing } shows;
};

const WaitingOperation kWaitingOperations[] = {
    {"View", ViewAddressList, "", WaitingOperation::Shows::Listing},
    {"Search", SearchForAddress, "e\r", WaitingOperation::Shows::Listing},
    {"Report", PrintAddressList, "f", WaitingOperation::Shows::Report},
    {"Add nothing", AddAddress, "\x1b", WaitingOperation::Shows::Nothing},
    {"Delete nothing", DeleteAddress, "nothing.example\r", WaitingOperation::Shows::Nothing},
};

// What the waiting operation shows of the entries: Search finds those
// whose description holds an "e".
std::vector<std::string> Shown(const WaitingOperation& operation, Category category,
                               const std::vector<Entry>& entries) {
  std::vector<std::string> shown;
  for (const auto& [address, description] : entries)
    if (std::string_view(operation.name) != "Search" || description.find('e') != std::string::npos)
      shown.push_back(std::string(StorageOf(category).addressPrefix) + address);
  return shown;
}

TEST(InterruptedRebuild, AWaitingCopyFindsEveryEntryWhereverTheCopyBeforeItWasKilled) {
  // Reading hundreds of entries after every stop point is left to the
  // whole sweep.
  for (const Scenario& scenario : testkit::FullSweep() ? Scenarios() : SmallScenarios())
    for (const WaitingOperation& operation : kWaitingOperations) {
      SCOPED_TRACE(scenario.name + ", then " + operation.name);
      StopPointRun run = RunOf(scenario, [](int) { return std::string(); });
      const Books books = BooksOf(scenario);
      run.check = [&](FaultFileSystem& fs, int exitCode) -> std::string {
        testkit::AnsweringScreen(operation.keys);
        try {
          operation.run(scenario.category);
        } catch (const ProgramExit& exit) {
          return "the waiting copy stopped with " + std::to_string(exit.exitCode);
        }
        std::vector<std::vector<Entry>> allowed = {scenario.after};
        if (exitCode != 0) allowed.push_back(scenario.before);
        if (operation.shows != WaitingOperation::Shows::Nothing) {
          const std::string report(ScreenOf(scenario.category).reportFile);
          const std::vector<std::string> seen = operation.shows == WaitingOperation::Shows::Listing
                                                    ? testkit::AddressesListed()
                                                    : testkit::AddressesReported(fs.Contents(report).value_or(""));
          bool known = false;
          for (const std::vector<Entry>& entries : allowed)
            known = known || seen == Shown(operation, scenario.category, entries);
          if (!known) return "the waiting copy showed " + std::to_string(seen.size()) + " entries";
          fs.Unlink(report.c_str());
        }
        return testkit::CheckBooks(fs, books, scenario.category, allowed);
      };
      StopPointReport report = testkit::TryEveryStopPoint(run, {Ending::Kill});
      EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
    }
}

// The start-up recovery after a stopped Add or Delete, itself stopped,
// failing or with a write torn at each of its calls, loses nothing either:
// the start after it finishes the work. The whole sweep also tries every
// fault of the recovery after every fault of the Add or Delete.
TEST(InterruptedRebuild, TheStartUpRecoveryUnderEveryFaultLosesNoEntry) {
  // Without the whole sweep: after each kill of the small scenarios that
  // change their category.
  const testkit::FaultKinds first =
      testkit::FullSweep() ? testkit::FaultKinds{} : testkit::FaultKinds{{Ending::Kill}, {}, false};
  for (const Scenario& scenario : testkit::FullSweep() ? Scenarios() : SmallScenarios()) {
    if (!testkit::FullSweep() && scenario.after == scenario.before) continue;
    SCOPED_TRACE(scenario.name);
    const Books books = BooksOf(scenario);
    const StopPointRun operation = RunOf(scenario, [](int) { return std::string(); });
    const std::vector<testkit::OperationRecord> calls = testkit::CallsOf(operation);
    std::vector<std::string> failures;
    long recoveries = 0, faults = 0;
    testkit::ForEachFault(calls, first, [&](const testkit::Fault& fault) {
      testkit::FileSnapshot left;
      int exitCode = 0;
      {
        FaultFileSystem fs;
        testkit::ScopedFileSystem installed(fs);
        exitCode = testkit::RunWithFault(operation, fs, fault);
        left = testkit::SnapshotOf(fs);
      }
      std::vector<std::vector<Entry>> allowed = {scenario.after};
      if (exitCode != 0) allowed.push_back(scenario.before);
      StopPointRun recovery;
      recovery.setUp = [&left](FaultFileSystem& fs) { testkit::PutSnapshot(fs, left); };
      recovery.program = [] {
        testkit::FreshScreen();
        RecoverAtStartUpAndTell();
      };
      recovery.check = [&](FaultFileSystem& fs, int) -> std::string {
        if (std::optional<int> stopped = testkit::RecoverAsAtStartUp())
          return "the next start stopped with " + std::to_string(*stopped);
        return testkit::CheckBooks(fs, books, scenario.category, allowed);
      };
      StopPointReport report = testkit::TryEveryFault(recovery, {});
      ++recoveries;
      faults += report.callsTried;
      for (const std::string& line : report.failures)
        failures.push_back(testkit::Describe(fault, calls) + ", then the recovery's " + line);
    });
    EXPECT_TRUE(failures.empty()) << Lines(failures);
    std::cout << "[ recovery ] " << scenario.name << ": " << recoveries << " recoveries, " << faults
              << " of their calls each stopped, failing and torn, "
              << (failures.empty() ? "none lost an entry" : "some lost entries") << "\n";
  }
}

}  // namespace
}  // namespace orbilex
