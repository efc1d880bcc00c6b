/*
 * Turns terminal signals into requests that ordinary code picks up later, so the handler itself
 * never draws or stops anything. Breaks and stops go to the break-request functions; suspension
 * and redraw are kept in two flags here, which the Take functions read and clear. Installing saves
 * the actions it replaces for removal to put back, and the installed flag makes a repeated call of
 * either do nothing.
 */
#include "console/terminal_signals.h"

#include <array>
#include <csignal>

#include "console/break_request.h"

namespace orbilex {
namespace {

// Set in the handler and read outside it; signals that arrive before a read merge into one
// request.
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t redrawRequested = 0;

void OnSignal(int number) {
  switch (number) {
    case SIGINT:
      RequestBreak();
      break;
    case SIGTERM:
      RequestStop(kTerminatedExitCode);
      break;
    case SIGHUP:
      RequestStop(kHungUpExitCode);
      break;
    case SIGXCPU:
      RequestStop(kCpuLimitExitCode);
      break;
    case SIGTSTP:
      suspendRequested = 1;
      break;
    default:  // SIGWINCH, SIGCONT
      redrawRequested = 1;
  }
}

constexpr std::array<int, 7> kHandled = {SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGTSTP, SIGWINCH, SIGCONT};
// Runs parallel to kHandled: entry i holds the former action of signal kHandled[i].
std::array<struct sigaction, kHandled.size()> replaced{};
struct sigaction replacedFileSizeLimit{};
bool installed = false;

sigset_t MakeSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kHandled) sigaddset(&set, number);
  return set;
}

}  // namespace

void InstallTerminalSignals() {
  if (installed) return;
  suspendRequested = 0;
  redrawRequested = 0;
  struct sigaction action{};
  action.sa_handler = &OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    sigaction(kHandled[i], &action, &replaced[i]);
    // A signal the program was started with ignored (nohup, a shell
    // without job control) stays ignored.
    bool ignored = replaced[i].sa_handler == SIG_IGN && (replaced[i].sa_flags & SA_SIGINFO) == 0;
    // SIGWINCH and SIGCONT keep the handler even if they were ignored before, because redraw
    // requests come from them.
    if (ignored && kHandled[i] != SIGWINCH && kHandled[i] != SIGCONT) sigaction(kHandled[i], &replaced[i], nullptr);
  }
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &replacedFileSizeLimit);
  installed = true;
}

void RemoveTerminalSignals() {
  if (!installed) return;
  for (std::size_t i = 0; i < kHandled.size(); ++i) sigaction(kHandled[i], &replaced[i], nullptr);
  sigaction(SIGXFSZ, &replacedFileSizeLimit, nullptr);
  installed = false;
}

const sigset_t& TerminalSignals() {
  static const sigset_t set = MakeSignalSet();
  return set;
}

bool TakeSuspendRequest() {
  if (suspendRequested == 0) return false;
  suspendRequested = 0;
  return true;
}

bool TakeRedrawRequest() {
  if (redrawRequested == 0) return false;
  redrawRequested = 0;
  return true;
}

bool TerminalRequestWaiting() { return suspendRequested != 0 || redrawRequested != 0; }

void StopThisProcess() {
  struct sigaction standard{};
  struct sigaction ours{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  // OnSignal would only set a flag, so the default action, which stops the process, must be in
  // place before the raise.
  sigaction(SIGTSTP, &standard, &ours);
  sigset_t onlyStop, previous;
  sigemptyset(&onlyStop);
  sigaddset(&onlyStop, SIGTSTP);
  // If the caller has SIGTSTP blocked, the raise would merely leave it pending and execution would
  // carry on.
  sigprocmask(SIG_UNBLOCK, &onlyStop, &previous);
  raise(SIGTSTP);  // the process stops here until it is continued
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace orbilex
