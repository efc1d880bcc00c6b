#pragma once
// A child process on a fresh 80x25 pseudo-terminal of its own: its session
// leader, with the terminal as its controlling terminal and its standard
// input, output and error.
#include <sys/types.h>

#include <functional>
#include <string>

namespace orbilex::bench {

struct PtyChild {
  pid_t pid = -1;
  int master = -1;  // the terminal's side the caller reads and writes
};

// Forks the child, which runs exec (that replaces it, or it ends with 127);
// false with the reason in error when the terminal or the fork fails.
bool StartOnPty(const std::function<void()>& exec, PtyChild& child, std::string& error);

}  // namespace orbilex::bench
