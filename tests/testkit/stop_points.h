#pragma once
// Runs a piece of the program once for every file call it makes, each time
// ending it at that call: stopped there (as a kill does), stopped and then
// the power cut as well, or failing there with an error. After each ending
// a check looks at what is left (it may first run the restarted program's
// own start-up) and says what is wrong with it.
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "testkit/fault_file_system.h"

namespace orbilex::testkit {

// How a run is ended at its stop point.
enum class Ending { Kill, PowerCutLosingChanges, PowerCutLosingWrites };
std::string_view NameOf(Ending ending);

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
  // One line per stop point and ending whose check failed.
  std::vector<std::string> failures;
};

// The file calls the program makes when nothing goes wrong.
std::vector<OperationRecord> CallsOf(const StopPointRun& run);

// Stops the program at each of its calls in turn and after its last, ends
// it in each of the endings given, and checks.
StopPointReport TryEveryStopPoint(const StopPointRun& run,
                                  const std::vector<Ending>& endings = {Ending::Kill, Ending::PowerCutLosingChanges,
                                                                        Ending::PowerCutLosingWrites});

// The error a call of that kind meets when the disk or the system fails:
// no free descriptor at an open, a full disk at a write, an I/O error else.
int TypicalError(FileOperation operation);

// Fails the program's calls one at a time with the error errorFor gives,
// lets it end, restarts and checks.
StopPointReport TryEveryFailure(const StopPointRun& run,
                                const std::function<int(FileOperation)>& errorFor = TypicalError);

}  // namespace orbilex::testkit
