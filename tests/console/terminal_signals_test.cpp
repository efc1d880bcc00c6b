/*
 * Provokes real signals in child processes, so that the handlers, the lowered file-size limit and
 * a signal that kills stay out of the test program itself. Each child installs the handlers,
 * causes its signal and removes the handlers again; it returns 0, or a number telling which step
 * failed, and the parent checks that status.
 */
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/break_request.h"
#include "support/platform_error.h"
#include "testkit/child_process.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::DescribeStatus;
using testkit::RunInChild;

// A null new action makes sigaction report the current one without changing it.
bool HandledByDefault(int number) {
  struct sigaction current{};
  sigaction(number, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

TEST(TerminalSignals, AFileSizeLimitFailsTheWriteAsDiskFullInsteadOfKilling) {
  testkit::TempDirectory directory;
  const int status = RunInChild([] {
    InstallTerminalSignals();
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const int fd = ::open("limited", O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return 3;
    char bytes[150] = {};
    if (::write(fd, bytes, sizeof bytes) != 100) return 4;  // up to the limit
    // The file is at its limit now, so this write raises SIGXFSZ, whose default action would end
    // the child.
    if (::write(fd, bytes, 50) != -1 || errno != EFBIG) return 5;
    if (FailureFromErrno(errno) != kDiskFull) return 6;
    RemoveTerminalSignals();
    if (!HandledByDefault(SIGXFSZ)) return 7;
    return 0;
  });
  EXPECT_EQ(DescribeStatus(status), "exit 0");
}

TEST(TerminalSignals, EachEndingSignalAsksForAStopWithItsExitCode) {
  struct Case {
    int signal;
    int exitCode;
  };
  // Each exit code is 128 plus the signal's number: SIGTERM is 15, which gives 143.
  for (Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGXCPU, 152}}) {
    const int status = RunInChild([c] {
      InstallTerminalSignals();
      ClearBreakRequests();
      raise(c.signal);
      if (!BreakPending()) return 2;
      if (TakeStopRequest() != c.exitCode) return 3;
      RemoveTerminalSignals();
      if (!HandledByDefault(c.signal)) return 4;
      return 0;
    });
    EXPECT_EQ(DescribeStatus(status), "exit 0") << strsignal(c.signal);
  }
}

}  // namespace
}  // namespace orbilex
