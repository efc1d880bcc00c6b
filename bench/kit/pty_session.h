#pragma once
// A program run on a fresh 80x25 pseudo-terminal of a chosen type, keys
// typed one at a time: each key is typed once the program waits for one
// (blocked reading or polling its terminal, having read the key before), and
// what the program sent meanwhile is counted, in bytes and in write calls.
// The program's processor time is taken when it ends.
#include <cstddef>
#include <string>
#include <vector>

namespace orbilex::bench {

struct SessionStep {
  std::size_t bytes = 0;  // sent to the terminal
  long writes = 0;        // write calls made
};

struct SessionResult {
  // [0]: from the start to the first wait for a key; [i]: after the i-th key.
  std::vector<SessionStep> steps;
  double cpuSeconds = 0;  // user and system time of the program
  double wallSeconds = 0;
  int exitCode = -1;
  std::string error;  // empty when the run went as scripted
};

// Runs the program in the directory with TERM set to the terminal type,
// types the keys and waits for it to end after the last one.
SessionResult RunSession(const std::string& program, const std::string& terminal, const std::string& directory,
                         const std::vector<std::string>& keys);

// The same run inside tmux (an 80x25 pane on a server of its own): what
// the pane shows, with its colours, whenever the program waits; the first
// entry as the program first waits, then one after each key but the last.
// Without colours, only the characters. Empty, with the reason in error,
// when the run did not go as scripted.
std::vector<std::string> PaneCaptures(const std::string& program, const std::string& terminal,
                                      const std::string& directory, const std::vector<std::string>& keys,
                                      bool colours, std::string& error);

}  // namespace orbilex::bench
