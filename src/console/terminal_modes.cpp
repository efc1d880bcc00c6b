/*
 * Derives byte-at-a-time terminal modes from a copy of the user's own, and asks the kernel for the
 * window size.
 */
#include "console/terminal_modes.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace orbilex {

termios ProgramModes(const termios& own) {
  termios modes = own;
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_cflag &= ~(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  // With a minimum of one byte and no timer, a blocking read waits until a byte arrives.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

TerminalSize QueryTerminalSize(int descriptor) {
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace orbilex
