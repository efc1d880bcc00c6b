#pragma once
// A program's figure timed beside its reference: both measured in turns in
// the same run, each reported as the median of its runs.
#include <functional>
#include <string>
#include <vector>

#include "kit/child_run.h"
#include "kit/figure_table.h"

namespace orbilex::bench {

struct Medians {
  double measured = 0, reference = 0;  // seconds
};

// Each side once untimed first when there are several runs, then the runs
// in turns, the order within a turn alternating, so that neither always
// finds the caches as the other left them.
Medians InTurns(int runs, const std::function<double()>& measured, const std::function<double()>& reference);

// "one run of each, wall time", or the medians of that many runs.
std::string RunsNote(int runs);

// The row of a time in milliseconds beside its reference's.
FigureRow TimeRow(std::string figure, const Medians& medians, double target, std::string note);

// Runs the command as RunChild does; throws, with the end of what it said
// on standard error, unless it ends with an exit status of 0.
ChildRun RunOrThrow(const std::vector<std::string>& command, const std::string& output, const std::string& errors);

}  // namespace orbilex::bench
