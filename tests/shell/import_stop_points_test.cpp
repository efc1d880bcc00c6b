// An import into three categories is stopped at each of its file calls
// (killed, and with the power cut there in both ways) and made to fail at
// each; then the program is started again, and what its export shows must
// be every old entry with none of the new, or every old entry with every
// new one, in all categories alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/stop_points.h"

namespace orbilex {
namespace {

using testkit::FaultFileSystem;
using testkit::StopPointReport;
using testkit::StopPointRun;

// Besides the new entries, one stored already and a repeat: neither goes in.
const std::string kInput =
    "http://new.example/\tNew\nftp://files.example\tFiles\nhttp://one.example/\tOne\nnew@example.org\tNew mail\n"
    "ftp://files.example\tFiles\n";
const std::string kBefore =
    "old@example.org\tOld mail\n"
    "http://one.example/\tOne\n"
    "http://two.example/\tTwo\n";
const std::string kAfter =
    "new@example.org\tNew mail\n"
    "old@example.org\tOld mail\n"
    "ftp://files.example\tFiles\n"
    "http://new.example/\tNew\n"
    "http://one.example/\tOne\n"
    "http://two.example/\tTwo\n";

void PutBooks(FaultFileSystem& fs) {
  fs.PutFile(std::string(StorageOf(Category::Email).dataFile), testkit::RecordBytes({{"old@example.org", "Old mail"}}));
  fs.PutFile(std::string(StorageOf(Category::Www).dataFile),
             testkit::RecordBytes({{"one.example/", "One"}, {"two.example/", "Two"}}));
}

StopPointRun ImportRun(int& importExit) {
  StopPointRun run;
  run.setUp = PutBooks;
  run.program = [&importExit] {
    importExit = -1;
    importExit = testkit::RunCommand({"import", "-"}, kInput).exitCode;
  };
  run.check = [&importExit](FaultFileSystem& fs, int exitCode) -> std::string {
    // The restarted program: its export first puts back what the stop left.
    const testkit::CommandResult restarted = testkit::RunCommand({"export"});
    if (restarted.exitCode != 0) return "the export after the restart ended with " + std::to_string(restarted.exitCode);
    if (exitCode == 0 && importExit == 0 && restarted.out != kAfter) return "a finished import, then:\n" + restarted.out;
    if (restarted.out != kBefore && restarted.out != kAfter) return "a part of the import:\n" + restarted.out;
    for (const std::string& name : fs.Names())
      if (name.starts_with("ORBLEX.")) return name + " left over";
    return "";
  };
  return run;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ImportStopPointsTest, EveryStopLeavesAllOrNoneOfTheImport) {
  int importExit = 0;
  const StopPointReport report = testkit::TryEveryStopPoint(ImportRun(importExit));
  EXPECT_GT(report.callsTried, 50);
  EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
}

TEST(ImportStopPointsTest, EveryFailureLeavesAllOrNoneOfTheImport) {
  for (int error : {ENOSPC, EIO, EMFILE}) {
    SCOPED_TRACE(strerrorname_np(error));
    int importExit = 0;
    const StopPointReport report =
        testkit::TryEveryFailure(ImportRun(importExit), [error](testkit::FileOperation) { return error; });
    EXPECT_TRUE(report.failures.empty()) << Lines(report.failures);
  }
}

}  // namespace
}  // namespace orbilex
