#pragma once
// The terminal's line discipline as the program runs it, and its size.
#include <termios.h>

namespace orbilex {

// The modes the program runs the terminal in, from the user's own: every
// byte as typed, nothing echoed, no flow control (Ctrl-S and Ctrl-Q
// arrive), output untranslated. The interrupt key still raises SIGINT and
// the suspend key SIGTSTP, and neither throws away what is queued; the quit
// key is switched off (Ctrl-\ arrives as a key).
termios ProgramModes(const termios& own);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};
// The size of the terminal on the descriptor; zero when it cannot be read.
TerminalSize QueryTerminalSize(int descriptor);

}  // namespace orbilex
