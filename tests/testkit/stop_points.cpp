#include "testkit/stop_points.h"

#include <cstring>

#include "support/failure.h"

namespace orbilex::testkit {
namespace {

// What the runs write to standard output (the ErrorStop lines) is kept off
// the test's own output.
void Discard(std::uint8_t) {}

// Runs the program on the file system once the files are in place and the
// schedule is set; returns its exit code, -1 when it was stopped.
int RunProgram(const StopPointRun& run, FaultFileSystem& fs, const std::function<void()>& schedule) {
  if (run.setUp) run.setUp(fs);
  fs.Restart();
  schedule();
  TakeFailure();
  SetStandardOutput(&Discard);
  int exitCode = 0;
  try {
    run.program();
  } catch (const ProgramExit& exit) {
    exitCode = exit.exitCode;
  } catch (const SimulatedStop&) {
    exitCode = -1;
  }
  SetStandardOutput(nullptr);
  if (fs.Stopped()) exitCode = -1;
  TakeFailure();
  return exitCode;
}

std::string Describe(long call, const std::vector<OperationRecord>& calls, std::string_view ending,
                     const std::string& problem) {
  std::string where = call > static_cast<long>(calls.size()) ? "after the last call" : "call " + std::to_string(call);
  if (call >= 1 && call <= static_cast<long>(calls.size())) {
    const OperationRecord& record = calls[call - 1];
    where += " (" + std::string(NameOf(record.operation)) + " " + record.target + ")";
  }
  return where + ", " + std::string(ending) + ": " + problem;
}

}  // namespace

std::string_view NameOf(Ending ending) {
  switch (ending) {
    case Ending::Kill: return "killed";
    case Ending::PowerCutLosingChanges: return "power cut losing unsynced changes";
    case Ending::PowerCutLosingWrites: return "power cut losing unsynced writes";
  }
  return "?";
}

std::vector<OperationRecord> CallsOf(const StopPointRun& run) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  RunProgram(run, fs, [] {});
  return fs.Log();
}

StopPointReport TryEveryStopPoint(const StopPointRun& run, const std::vector<Ending>& endings) {
  const std::vector<OperationRecord> calls = CallsOf(run);
  StopPointReport report;
  report.callsTried = static_cast<long>(calls.size());
  for (Ending ending : endings)
    for (long call = 1; call <= report.callsTried + 1; ++call) {
      FaultFileSystem fs;
      ScopedFileSystem installed(fs);
      // One stop point past the last call: the run ends as it does, and
      // then the ending strikes.
      const bool atEnd = call > report.callsTried;
      int exitCode = RunProgram(run, fs, [&] {
        if (!atEnd) fs.StopAt(call);
      });
      if (!atEnd && exitCode != -1) {
        report.failures.push_back(Describe(call, calls, NameOf(ending), "the run made fewer calls than the first"));
        continue;
      }
      switch (ending) {
        case Ending::Kill: fs.Restart(); break;
        case Ending::PowerCutLosingChanges: fs.PowerCut(PowerCutLoss::UnsyncedChanges); break;
        case Ending::PowerCutLosingWrites: fs.PowerCut(PowerCutLoss::UnsyncedWrites); break;
      }
      std::string problem = run.check(fs, exitCode);
      TakeFailure();
      if (!problem.empty()) report.failures.push_back(Describe(call, calls, NameOf(ending), problem));
    }
  return report;
}

int TypicalError(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return EMFILE;
    case FileOperation::Write: return ENOSPC;
    default: return EIO;
  }
}

StopPointReport TryEveryFailure(const StopPointRun& run, const std::function<int(FileOperation)>& errorFor) {
  const std::vector<OperationRecord> calls = CallsOf(run);
  StopPointReport report;
  report.callsTried = static_cast<long>(calls.size());
  for (long call = 1; call <= report.callsTried; ++call) {
    FaultFileSystem fs;
    ScopedFileSystem installed(fs);
    int error = errorFor(calls[call - 1].operation);
    int exitCode = RunProgram(run, fs, [&] { fs.FailAt(call, error); });
    fs.Restart();
    std::string problem = run.check(fs, exitCode);
    TakeFailure();
    if (!problem.empty())
      report.failures.push_back(Describe(call, calls, "failing with " + std::string(strerrorname_np(error)), problem));
  }
  return report;
}

}  // namespace orbilex::testkit
