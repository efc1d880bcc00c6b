#pragma once
// Code run in a child process of its own, so that what it does to signal
// handlers, resource limits or the terminal ends with it.
#include <sys/types.h>

#include <functional>
#include <string>

namespace orbilex::testkit {

// Runs the body in a child process and waits for it. The body's result is
// the child's exit code; a test failure inside the body does not reach the
// test (only its exit code does), so the body reports by that code.
// Returns the wait status, for WIFEXITED, WEXITSTATUS and WIFSIGNALED.
int RunInChild(const std::function<int()>& body);

// In a child process just forked: runs the body and ends the process with
// its result (121 when it throws). Never returns.
[[noreturn]] void RunBodyAndExit(const std::function<int()>& body);

// The status of a child that was still running when the test stopped
// waiting (and then killed it).
inline constexpr int kStillRunning = -2;

// The wait status as a test reads it: "exit 3", "signal 25".
std::string DescribeStatus(int status);

}  // namespace orbilex::testkit
