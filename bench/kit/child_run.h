#pragma once
// A program run as a user runs it from a shell: a process of its own, its
// standard input empty and its output and errors redirected into files,
// timed from just before it starts to its end.
#include <string>
#include <vector>

namespace orbilex::bench {

struct ChildRun {
  double seconds = 0;          // wall time, the start and the exit included
  long peakResidentKiB = 0;    // the process's resident high-water mark (wait4's ru_maxrss)
  int exitCode = 0;            // 128 + the signal when a signal ended it
};

// Runs the program (looked up in PATH when its name has no slash) with the
// arguments, standard input from /dev/null and standard output and error
// into new files of those names, and waits for its end. Throws when it
// cannot be started.
ChildRun RunChild(const std::vector<std::string>& command, const std::string& output, const std::string& errors);

// The command as a shell line, for messages.
std::string CommandText(const std::vector<std::string>& command);

}  // namespace orbilex::bench
