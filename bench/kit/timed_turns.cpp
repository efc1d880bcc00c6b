/*
 * Times a measured side and its reference alternately, reduces each to a median in seconds, and
 * turns the pair into a table row in milliseconds. Child commands run through here fail by
 * exception, so a failed run yields no time.
 */
#include "kit/timed_turns.h"

#include <stdexcept>
#include <utility>

#include "kit/bench_files.h"

namespace orbilex::bench {

Medians InTurns(int runs, const std::function<double()>& measured, const std::function<double()>& reference) {
  if (runs > 1) {
    measured();
    reference();
  }
  std::vector<double> measuredTimes, referenceTimes;
  for (int turn = 0; turn < runs; ++turn) {
    // With three runs the order is measured, reference; reference, measured; measured, reference.
    // Both lists end up with one time per turn.
    if (turn % 2 == 1) referenceTimes.push_back(reference());
    measuredTimes.push_back(measured());
    if (turn % 2 == 0) referenceTimes.push_back(reference());
  }
  return {Median(measuredTimes), Median(referenceTimes)};
}

std::string RunsNote(int runs) {
  if (runs == 1) return "one run of each, wall time";
  return "medians of " + std::to_string(runs) + " runs in turns, wall time";
}

FigureRow TimeRow(std::string figure, const Medians& medians, double target, std::string note) {
  FigureRow row;
  row.figure = std::move(figure);
  row.measured = medians.measured * 1e3;
  row.limit = medians.reference * 1e3;
  row.unit = "ms";
  row.target = target;
  row.note = std::move(note);
  return row;
}

ChildRun RunOrThrow(const std::vector<std::string>& command, const std::string& output, const std::string& errors) {
  ChildRun run = RunChild(command, output, errors);
  if (run.exitCode != 0) {
    std::string said = FileBytes(errors);
    // Only the last 600 bytes are kept: 1000 bytes of errors become "..." and the final 600.
    if (said.size() > 600) said = "..." + said.substr(said.size() - 600);
    throw std::runtime_error(CommandText(command) + " ended with exit status " + std::to_string(run.exitCode) +
                             (said.empty() ? "" : ": " + said));
  }
  return run;
}

}  // namespace orbilex::bench
