// The terminal back end on a real pseudo-terminal: how it notices that its
// terminal has gone away.
#include "console/terminal_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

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

// Where the terminal has bracketed paste, it is switched on for the run and
// off on every way out: a suspension (and on again after it) and the end.
TEST(TerminalBackend, PasteMarksAreOnOnlyWhileTheProgramHasTheTerminal) {
  constexpr std::string_view kOn = "\x1b[?2004h", kOff = "\x1b[?2004l";
  for (const char* type : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(type);
    PseudoTerminal terminal;
    terminal.Start([type] {
      ::setenv("TERM", type, 1);
      std::string error;
      std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
      if (!backend) return 2;
      Tell("[open]");
      // Ctrl-Z comes first: the program suspends itself and, stopped in
      // vain (nothing here continues an orphaned process), resumes.
      if (backend->WaitKey().character != 'q') return 3;
      backend->Restore();
      Tell("[restored]");
      return 0;
    });
    ASSERT_TRUE(terminal.WaitFor("[open]"));
    terminal.Type("\x1a");
    const bool marks = std::string_view(type) != "linux";
    if (marks) {
      // Off for the suspension, on again after it.
      ASSERT_TRUE(terminal.WaitFor(std::string(kOff) + "\x1b[?2004h"));
    } else {
      ::usleep(100000);
    }
    terminal.Type("q");
    ASSERT_TRUE(terminal.WaitFor("[restored]"));
    EXPECT_EQ(DescribeStatus(terminal.Wait()), "exit 0");

    // The marks' switches in the order they were written.
    std::string switches;
    const std::string& output = terminal.Output();
    for (std::size_t at = output.find("\x1b[?2004"); at != std::string::npos; at = output.find("\x1b[?2004", at + 1))
      switches += output[at + 7];
    EXPECT_EQ(switches, marks ? "hlhl" : "");
    if (marks) {
      EXPECT_LT(output.find(kOn), output.find("[open]"));
      EXPECT_LT(output.rfind(kOff), output.find("[restored]"));
    }
  }
}

}  // namespace
}  // namespace orbilex
