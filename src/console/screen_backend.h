#pragma once
// The platform boundary below the text screen: the one place where the
// model's cells meet a real display and keyboard (or a test's script).
#include <array>
#include <cstdint>

#include "console/screen_image.h"

namespace orbilex {

struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  friend constexpr bool operator==(const TextWindow&, const TextWindow&) = default;
};

// What the display shows: the cells, and the cursor with its visibility.
struct DisplayState {
  ScreenImage cells;
  int cursorColumn = 1;  // absolute, 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
};

// A key as the PC keyboard reports it. Character 0 with a scan code is an
// extended key; both 0 is the keyboard's report of Ctrl-Break. A character
// of text the user pasted (where the terminal marks pastes) is marked, so
// that only a field that takes text takes it, never a menu.
struct KeyStroke {
  Byte character = 0;
  Byte scan = 0;
  bool pasted = false;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Makes the display show the state. Called at the end of every operation
  // that may change what is shown.
  virtual void Update(const DisplayState& state) = 0;
  // Waits for the next key. Returns {0, 0} when the wait was interrupted by
  // a break or stop request.
  virtual KeyStroke WaitKey() = 0;
  // Drops every key typed but not yet read.
  virtual void DiscardKeys() = 0;
  virtual void Bell() = 0;
  // Whether the terminal has gone away (hung up, closed, its input at an
  // end or failing), for waits that read no keys. Never blocks; keys typed
  // meanwhile stay for WaitKey. Once true it stays true. A back end without
  // a terminal that can close (a test's script) keeps the default: never.
  virtual bool TerminalGone() { return false; }
};

}  // namespace orbilex
