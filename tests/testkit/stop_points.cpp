/*
 * Runs a program against an in-memory file system again and again, each time with one fault, and
 * checks what is left afterwards. A first run without a fault records the program's file calls,
 * and the faults are numbered from that record, so a run must repeat the same calls up to its
 * fault. Each fault then gets a fresh file system, the same set-up, a run, an ending (a restart or
 * a power cut) and a check, in that order. A check that finds a problem adds a line to the report,
 * and the sweep goes on.
 */
#include "testkit/stop_points.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "support/failure.h"

namespace orbilex::testkit {
namespace {

// Runs the program on the file system once the files are in place and the
// schedule is set; returns its exit code, -1 when it was stopped.
int RunProgram(const StopPointRun& run, FaultFileSystem& fs, const std::function<void()>& schedule) {
  // The order matters: Restart clears the count and any scheduled fault, so calls made during
  // set-up are not numbered, and a schedule set any earlier would be lost.
  if (run.setUp) run.setUp(fs);
  fs.Restart();
  schedule();
  int exitCode = 0;
  try {
    run.program();
  } catch (const ProgramExit& exit) {
    exitCode = exit.exitCode;
  } catch (const SimulatedStop&) {
    exitCode = -1;
  }
  // A stop that falls on a Close is not thrown there, so the program may end normally or through
  // ProgramExit although it was stopped. Stopped() overrules the exit code in that case.
  if (fs.Stopped()) exitCode = -1;
  return exitCode;
}

void Schedule(FaultFileSystem& fs, const Fault& fault, long callsInRun) {
  switch (fault.kind) {
    case Fault::Kind::Stop:
      // A stop past the last call is not scheduled: after 12 calls, stop 13 lets the run finish,
      // and only its ending follows.
      if (fault.call <= callsInRun) fs.StopAt(fault.call);
      break;
    case Fault::Kind::Failure: fs.FailAt(fault.call, fault.error); break;
    case Fault::Kind::Tear: fs.TearAt(fault.call); break;
  }
}

void End(FaultFileSystem& fs, const std::optional<Fault>& fault) {
  // Only a stop carries an ending of its own; a failure, a tear or no fault ends with a plain
  // restart, which keeps all bytes written.
  const Ending ending = fault && fault->kind == Fault::Kind::Stop ? fault->ending : Ending::Kill;
  switch (ending) {
    case Ending::Kill: fs.Restart(); break;
    case Ending::PowerCutLosingChanges: fs.PowerCut(PowerCutLoss::UnsyncedChanges); break;
    case Ending::PowerCutLosingWrites: fs.PowerCut(PowerCutLoss::UnsyncedWrites); break;
  }
}

// Runs the program with the fault, ends it and checks; a failed check
// becomes a line of the report.
void TryFault(const StopPointRun& run, const std::vector<OperationRecord>& calls, const Fault& fault,
              StopPointReport& report) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  const long callsInRun = static_cast<long>(calls.size());
  const int exitCode = RunProgram(run, fs, [&] { Schedule(fs, fault, callsInRun); });
  // Without -1 the scheduled stop was never reached, so the check is skipped, as its result would
  // say nothing about this fault.
  if (fault.kind == Fault::Kind::Stop && fault.call <= callsInRun && exitCode != -1) {
    report.failures.push_back(Describe(fault, calls) + ": the run made fewer calls than the first");
    return;
  }
  // Ending first lets the check see the files as the next program would, with no fault still
  // scheduled.
  End(fs, fault);
  std::string problem = run.check(fs, exitCode);
  if (!problem.empty()) report.failures.push_back(Describe(fault, calls) + ": " + problem);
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

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<OperationRecord> CallsOf(const StopPointRun& run) {
  FaultFileSystem fs;
  ScopedFileSystem installed(fs);
  RunProgram(run, fs, [] {});
  return fs.Log();
}

// Does not install fs; the caller does. Passing the fault's own call as the run's length means a
// stop is always scheduled, and if the run never gets that far its real exit code is returned.
int RunWithFault(const StopPointRun& run, FaultFileSystem& fs, const std::optional<Fault>& fault) {
  const int exitCode = RunProgram(run, fs, [&] {
    if (fault) Schedule(fs, *fault, fault->call);
  });
  End(fs, fault);
  return exitCode;
}

std::string Describe(const Fault& fault, const std::vector<OperationRecord>& calls) {
  std::string where =
      fault.call > static_cast<long>(calls.size()) ? "after the last call" : "call " + std::to_string(fault.call);
  if (fault.call >= 1 && fault.call <= static_cast<long>(calls.size())) {
    const OperationRecord& record = calls[fault.call - 1];
    where += " (" + std::string(NameOf(record.operation)) + " " + record.target + ")";
  }
  switch (fault.kind) {
    case Fault::Kind::Stop: return where + ", " + std::string(NameOf(fault.ending));
    // The error must be a number the C library knows, since strerrorname_np returns null for
    // others.
    case Fault::Kind::Failure: return where + ", failing with " + std::string(strerrorname_np(fault.error));
    case Fault::Kind::Tear: return where + ", torn";
  }
  return where;
}

int TypicalError(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open: return EMFILE;
    case FileOperation::Write: return ENOSPC;
    default: return EIO;
  }
}

// With 10 calls, 3 of them writes, two endings, one error function and tears, this makes 2 * 11 +
// 10 + 3 = 35 faults. Stops go one call further, to cover an ending after a completed run.
void ForEachFault(const std::vector<OperationRecord>& calls, const FaultKinds& kinds,
                  const std::function<void(const Fault&)>& each) {
  const long count = static_cast<long>(calls.size());
  for (Ending ending : kinds.stops)
    for (long call = 1; call <= count + 1; ++call) each({Fault::Kind::Stop, call, ending, 0});
  // Each error is asked for just before its run, so that the one asking
  // knows which call fails.
  for (const auto& errorFor : kinds.failures)
    for (long call = 1; call <= count; ++call)
      each({Fault::Kind::Failure, call, Ending::Kill, errorFor(calls[call - 1].operation)});
  if (kinds.tears)
    for (long call = 1; call <= count; ++call)
      if (calls[call - 1].operation == FileOperation::Write) each({Fault::Kind::Tear, call, Ending::Kill, 0});
}

StopPointReport TryEveryFault(const StopPointRun& run, const FaultKinds& kinds) {
  const std::vector<OperationRecord> calls = CallsOf(run);
  StopPointReport report;
  report.callsTried = static_cast<long>(calls.size());
  ForEachFault(calls, kinds, [&](const Fault& fault) { TryFault(run, calls, fault, report); });
  return report;
}

StopPointReport TryEveryStopPoint(const StopPointRun& run, const std::vector<Ending>& endings) {
  return TryEveryFault(run, {endings, {}, false});
}

StopPointReport TryEveryFailure(const StopPointRun& run, const std::function<int(FileOperation)>& errorFor) {
  return TryEveryFault(run, {{}, {errorFor}, false});
}

StopPointReport TryEveryTornWrite(const StopPointRun& run) { return TryEveryFault(run, {{}, {}, true}); }

// Directories are skipped, as Contents gives nothing for them.
FileSnapshot SnapshotOf(const FaultFileSystem& fs) {
  FileSnapshot files;
  for (const std::string& name : fs.Names())
    if (std::optional<std::string> bytes = fs.Contents(name)) files.emplace_back(name, *bytes);
  return files;
}

// Adds or replaces the named files, leaving others in place.
void PutSnapshot(FaultFileSystem& fs, const FileSnapshot& files) {
  for (const auto& [name, bytes] : files) fs.PutFile(name, bytes);
}

bool FullSweep() {
  const char* asked = std::getenv("ORBILEX_FULL_SWEEP");
  return asked != nullptr && std::strcmp(asked, "1") == 0;
}

}  // namespace orbilex::testkit
