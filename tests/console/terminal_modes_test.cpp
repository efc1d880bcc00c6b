/*
 * Checks how ProgramModes turns a terminal's own settings into those the program runs with. The
 * settings passed in have line editing, echo, flow control and seven-bit characters with parity
 * on, and the result is tested flag by flag.
 */
#include "console/terminal_modes.h"

#include <gtest/gtest.h>

namespace orbilex {
namespace {

TEST(TerminalModes, KeysArriveRawWhileInterruptAndSuspendStillSignal) {
  termios own{};
  own.c_iflag = ICRNL | IXON | IXOFF | BRKINT;
  own.c_oflag = OPOST | ONLCR;
  own.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  own.c_cflag = CS7 | PARENB | CREAD;
  own.c_cc[VINTR] = 3;
  own.c_cc[VSUSP] = 26;
  own.c_cc[VQUIT] = 28;
  termios modes = ProgramModes(own);

  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | IEXTEN), 0u) << "no line editing, no echo, Ctrl-V and Ctrl-O arrive";
  EXPECT_EQ(modes.c_iflag & (IXON | IXOFF | ICRNL), 0u) << "Ctrl-S and Ctrl-Q arrive, CR stays CR";
  EXPECT_EQ(modes.c_oflag & OPOST, 0u);
  // CSIZE masks a field of several bits, so the whole field is compared; nothing of the CS7 above
  // may remain.
  EXPECT_EQ(modes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(modes.c_cflag & PARENB, 0u);
  EXPECT_NE(modes.c_cflag & CREAD, 0u);
  EXPECT_NE(modes.c_lflag & ISIG, 0u) << "Ctrl-C still raises SIGINT, Ctrl-Z SIGTSTP";
  EXPECT_NE(modes.c_lflag & NOFLSH, 0u) << "a signal key throws away nothing already drawn";
  EXPECT_EQ(modes.c_cc[VINTR], 3);
  EXPECT_EQ(modes.c_cc[VSUSP], 26);
  EXPECT_EQ(modes.c_cc[VQUIT], _POSIX_VDISABLE) << "Ctrl-\\ is a key, not a way to kill the program";
  // With the VTIME of 0 below, a read waits without a time limit until one byte is there.
  EXPECT_EQ(modes.c_cc[VMIN], 1);
  EXPECT_EQ(modes.c_cc[VTIME], 0);
}

}  // namespace
}  // namespace orbilex
