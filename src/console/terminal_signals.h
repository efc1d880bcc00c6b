#pragma once
// The signals a terminal program lives with. Their handlers only set flags:
// the interrupt key (SIGINT) asks for a break, SIGTERM and SIGHUP ask the
// program to stop (exit codes 143 and 129), and suspension (SIGTSTP),
// continuation (SIGCONT) and resizing (SIGWINCH) are noted for the terminal
// back end to act on when it next waits for a key or draws.
#include <signal.h>

namespace orbilex {

inline constexpr int kTerminatedExitCode = 143;
inline constexpr int kHungUpExitCode = 129;

// Installs the handlers, keeping the ones they replace.
void InstallTerminalSignals();
// Puts the replaced handlers back.
void RemoveTerminalSignals();

// The signals above, to block while testing the flags before a wait.
const sigset_t& TerminalSignals();

// Each true once per request, and cleared by the reading.
bool TakeSuspendRequest();
bool TakeRedrawRequest();
// True while a suspension or redraw waits to be taken.
bool TerminalRequestWaiting();

// Stops the process as the suspend key would have; returns once it has been
// continued.
void StopThisProcess();

}  // namespace orbilex
