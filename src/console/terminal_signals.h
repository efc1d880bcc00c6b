#pragma once
// The signals a terminal program lives with. Their handlers only set flags:
// the interrupt key (SIGINT) asks for a break; SIGTERM, SIGHUP and the CPU
// time limit (SIGXCPU) ask the program to stop (exit codes 143, 129 and
// 152); suspension (SIGTSTP), continuation (SIGCONT) and resizing (SIGWINCH)
// are noted for the terminal back end to act on when it next waits for a key
// or draws. The file size limit's signal (SIGXFSZ) is ignored, so that a
// write past the limit fails (EFBIG, disk full) and the program stops
// through its failure check with the terminal given back, instead of dying
// with the terminal left raw.
#include <signal.h>

#include "console/break_request.h"

namespace orbilex {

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
