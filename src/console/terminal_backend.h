#pragma once
// The real terminal behind the text screen: terminfo output of the changed
// cells, raw key input decoded to PC key codes, and the signals that stand
// for Ctrl-Break, hang-up, termination, suspension and resizing.
#include <memory>
#include <string>

#include "console/screen_backend.h"

namespace orbilex {

class TerminalBackend : public ScreenBackend {
 public:
  // Takes over the terminal on standard input and output. Returns nothing,
  // with the reason in error, when either is not a terminal or the terminal
  // type is unknown; the terminal is then left untouched.
  static std::unique_ptr<TerminalBackend> Open(std::string& error);

  // Gives the terminal back: its own modes, default colours, a visible
  // cursor, placed as the last screen left it; the screen stays as drawn.
  virtual void Restore() = 0;
};

}  // namespace orbilex
