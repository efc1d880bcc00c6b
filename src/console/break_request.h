#pragma once
// The break and stop requests: what a Ctrl-C, a termination or a hang-up
// asks of the program from a signal handler, kept until the text screen acts
// on it at its next key read or console output.

namespace orbilex {

// The exit codes of the stops that signals ask for.
inline constexpr int kTerminatedExitCode = 143;  // SIGTERM
inline constexpr int kHungUpExitCode = 129;      // SIGHUP, or the terminal found closed
inline constexpr int kCpuLimitExitCode = 152;    // SIGXCPU: the CPU time limit reached

// Async-signal-safe: what a Ctrl-Break handler does, and nothing else.
void RequestBreak();
// Async-signal-safe: asks the program to stop like a Ctrl-Break, with the
// given exit code and without writing "^C" (termination and hang-up).
void RequestStop(int exitCode);
// True while a break or stop waits to be acted on; a backend's key wait
// returns early when it is set.
bool BreakPending();

// The exit code of a stop asked for, 0 when none; either way both requests
// are forgotten once a stop is taken.
int TakeStopRequest();
// Whether a break was asked for; the request is forgotten.
bool TakeBreakRequest();
// Forgets both requests.
void ClearBreakRequests();

}  // namespace orbilex
