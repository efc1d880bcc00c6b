// The terminal back end on a real pseudo-terminal: how it notices that its
// terminal has gone away.
#include "console/terminal_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "console/break_request.h"
#include "testkit/child_process.h"
#include "testkit/pseudo_terminal.h"

namespace orbilex {
namespace {

using testkit::DescribeStatus;
using testkit::PseudoTerminal;
using testkit::Tell;

TEST(TerminalBackend, TellsAClosedTerminalWithoutWaitingAndKeepsTheKeysTypedBefore) {
  PseudoTerminal terminal;
  terminal.Start([] {
    std::signal(SIGHUP, SIG_IGN);  // as under nohup: no signal tells of the hang-up
    std::string error;
    std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
    if (!backend) return 2;
    if (backend->TerminalGone()) return 3;
    Tell("[open]");
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 5000) != 1) return 4;
    if (backend->TerminalGone()) return 5;  // typed keys are no hang-up
    if (backend->WaitKey().character != 'a' || backend->WaitKey().character != 'b') return 6;
    Tell("[keys]");
    for (int i = 0; i < 500 && !backend->TerminalGone(); ++i) ::usleep(10000);
    if (!backend->TerminalGone()) return 7;
    // A key wait after that ends at once, as a hang-up.
    ClearBreakRequests();
    KeyStroke key = backend->WaitKey();
    if (key.character != 0 || key.scan != 0 || TakeStopRequest() != kHungUpExitCode) return 8;
    backend->Restore();
    return 0;
  });
  ASSERT_TRUE(terminal.WaitFor("[open]"));
  terminal.Type("ab");
  ASSERT_TRUE(terminal.WaitFor("[keys]"));
  terminal.Close();
  EXPECT_EQ(DescribeStatus(terminal.Wait()), "exit 0");
}

TEST(TerminalBackend, AKeyWaitEndsAsAHangUpWhenTheTerminalCloses) {
  for (bool hangUpIgnored : {true, false}) {
    SCOPED_TRACE(hangUpIgnored ? "SIGHUP ignored" : "SIGHUP handled");
    PseudoTerminal terminal;
    terminal.Start([hangUpIgnored] {
      if (hangUpIgnored) std::signal(SIGHUP, SIG_IGN);
      std::string error;
      std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
      if (!backend) return 2;
      ClearBreakRequests();
      Tell("[waiting]");
      KeyStroke key = backend->WaitKey();
      if (key.character != 0 || key.scan != 0) return 3;
      if (TakeStopRequest() != kHungUpExitCode) return 4;
      backend->Restore();
      return 0;
    });
    ASSERT_TRUE(terminal.WaitFor("[waiting]"));
    terminal.Close();
    EXPECT_EQ(DescribeStatus(terminal.Wait()), "exit 0");
  }
}

}  // namespace
}  // namespace orbilex
