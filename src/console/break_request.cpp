/*
 * Two flags carry requests from signal handlers, which only store a value, to ordinary code, which
 * polls, takes and clears them.
 */
#include "console/break_request.h"

#include <csignal>

namespace orbilex {
namespace {

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t stopCode = 0;

}  // namespace

void RequestBreak() { breakFlag = 1; }
void RequestStop(int exitCode) { stopCode = exitCode; }
bool BreakPending() { return breakFlag != 0 || stopCode != 0; }

int TakeStopRequest() {
  const int code = stopCode;
  // Drops a waiting break too, so none outlives the stop.
  if (code != 0) ClearBreakRequests();
  return code;
}

bool TakeBreakRequest() {
  if (breakFlag == 0) return false;
  breakFlag = 0;
  return true;
}

void ClearBreakRequests() {
  breakFlag = 0;
  stopCode = 0;
}

}  // namespace orbilex
