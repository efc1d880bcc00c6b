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

// What changed in the display since it was last presented: the rows whose
// cells may differ, and rows that moved up as a whole, so that a terminal
// can move them too instead of drawing them again.
struct ScreenChanges {
  // Bit (row - 1) is set when a cell of that row may have changed.
  std::uint32_t rows = 0;
  // When movedCount > 0: the rows movedTop to movedBottom, across the whole
  // width, moved up by movedCount rows at some moment since the last
  // present, the rows coming in at the bottom blank in the attribute of the
  // time. Cells may have been changed before and after the move; the rows
  // are among those marked. Zero when no such move is known.
  int movedTop = 0, movedBottom = 0, movedCount = 0;

  static constexpr std::uint32_t kAllRows = (1u << kScreenRows) - 1;
  bool RowChanged(int row) const { return (rows >> (row - 1) & 1u) != 0; }
};

class ScreenBackend;
// Makes the text screen forget the back end, if it is the one it draws on;
// every back end does this as it goes away.
void DetachScreenBackend(const ScreenBackend* backend);

class ScreenBackend {
 public:
  virtual ~ScreenBackend() { DetachScreenBackend(this); }
  // Told the display's state after every operation that may change it. A
  // back end that shows the display only when it is presented does nothing
  // here.
  virtual void Update(const DisplayState& state) = 0;
  // Makes the display show the state: called before every wait for a key
  // and before anything else that may keep the user looking at the screen.
  // The changes are those since the last present.
  virtual void Present(const DisplayState& state, const ScreenChanges& changes) {
    (void)state;
    (void)changes;
  }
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
