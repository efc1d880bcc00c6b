#pragma once
// Runs a piece of the program once for every file call it makes, each time
// ending it at that call: stopped there (as a kill does), stopped and then
// the power cut as well, failing there with an error, or with the write
// there torn (half of it written, then the disk full). After each ending a
// check looks at what is left (it may first run the restarted program's
// own start-up) and says what is wrong with it.
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/fault_file_system.h"

namespace orbilex::testkit {

// How a run is ended at its stop point.
enum class Ending { Kill, PowerCutLosingChanges, PowerCutLosingWrites };
std::string_view NameOf(Ending ending);
inline const std::vector<Ending> kEveryEnding = {Ending::Kill, Ending::PowerCutLosingChanges,
                                                 Ending::PowerCutLosingWrites};

// One way a run goes wrong, at one of its calls.
struct Fault {
  enum class Kind {
    Stop,     // stopped before the call takes effect, then ended
    Failure,  // the call fails with the error; the program goes on
    Tear,     // the call, a write, writes half, and the next write fails
              // with ENOSPC
  };
  Kind kind = Kind::Stop;
  // Counted from 1; for a stop, one past the last call is the end of the
  // run, after which the ending strikes.
  long call = 0;
  Ending ending = Ending::Kill;  // a stop's
  int error = 0;                 // a failure's
};

struct StopPointRun {
  // Puts the files in place before each run.
  std::function<void(FaultFileSystem&)> setUp;
  // The piece of the program; ProgramExit and SimulatedStop end it.
  std::function<void()> program;
  // Looks at the files after the ending, with the file system installed and
  // restarted; returns what is wrong, empty when all is well. exitCode is
  // the program's exit code (0 when it ran to its end), or -1 when it was
  // stopped.
  std::function<std::string(FaultFileSystem&, int exitCode)> check;
};

struct StopPointReport {
  // The calls of a run in which nothing goes wrong. Each of them is a stop
  // point, and so is the end of the run, after its last call.
  long callsTried = 0;
  // One line per fault whose check failed.
  std::vector<std::string> failures;
};

// The report's failures, one to a line, for a test's message.
std::string Lines(const std::vector<std::string>& lines);

// The file calls the program makes when nothing goes wrong.
std::vector<OperationRecord> CallsOf(const StopPointRun& run);

// Sets the files up, runs the program with the fault scheduled (or none),
// and ends it as the fault says: restarted, or with the power cut. Returns
// the exit code, -1 when it was stopped. The file system must be
// installed.
int RunWithFault(const StopPointRun& run, FaultFileSystem& fs, const std::optional<Fault>& fault);

// What the fault was, at which call, for a failure's line.
std::string Describe(const Fault& fault, const std::vector<OperationRecord>& calls);

// The error a call of that kind meets when the disk or the system fails:
// no free descriptor at an open, a full disk at a write, an I/O error else.
int TypicalError(FileOperation operation);

// Which faults a sweep tries at every call.
struct FaultKinds {
  std::vector<Ending> stops = kEveryEnding;
  // For each error kind, the error a call of each kind fails with; none
  // tries no failures.
  std::vector<std::function<int(FileOperation)>> failures = {TypicalError};
  bool tears = true;
};

// Every fault of the kinds at every call, in turn: the stops (each ending
// in turn) also after the last call, then the failures, then the tears, at
// writes only.
void ForEachFault(const std::vector<OperationRecord>& calls, const FaultKinds& kinds,
                  const std::function<void(const Fault&)>& each);

// Runs the program once for each fault, restarts and checks.
StopPointReport TryEveryFault(const StopPointRun& run, const FaultKinds& kinds);

// Stops the program at each of its calls in turn and after its last, ends
// it in each of the endings given, and checks.
StopPointReport TryEveryStopPoint(const StopPointRun& run, const std::vector<Ending>& endings = kEveryEnding);

// Fails the program's calls one at a time with the error errorFor gives,
// lets it end, restarts and checks.
StopPointReport TryEveryFailure(const StopPointRun& run,
                                const std::function<int(FileOperation)>& errorFor = TypicalError);

// Tears the program's writes one at a time, lets it end, restarts and
// checks.
StopPointReport TryEveryTornWrite(const StopPointRun& run);

// The files as a program running now sees them, to put in place again as
// they are (made durable at once).
using FileSnapshot = std::vector<std::pair<std::string, std::string>>;
FileSnapshot SnapshotOf(const FaultFileSystem& fs);
void PutSnapshot(FaultFileSystem& fs, const FileSnapshot& files);

// True when the whole sweep was asked for (ORBILEX_FULL_SWEEP=1): every
// fault on larger files and after every first fault, which takes minutes;
// without it each sweep runs on small fixtures within seconds.
bool FullSweep();

}  // namespace orbilex::testkit
