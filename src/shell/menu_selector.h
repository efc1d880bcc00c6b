#pragma once
// The pointer selector that both menu levels run: a triangle in front of the
// current item, moved by the arrows (or the capitals H, P, K, M) with wrap
// at both ends, or by the item's digit; Enter runs the item under it.
#include <functional>

#include "console/screen_image.h"

namespace orbilex {

enum class MenuRedraw {
  // The image is shown on entry and again after each item's action returns,
  // so between actions only the pointer cell changes.
  OnEntryAndAfterAction,
  // The image is shown again before every key, which also wipes whatever an
  // action left on the display.
  BeforeEveryKey,
};

struct Menu {
  const ScreenImage* image;
  int itemCount;  // the last item leaves the menu
  int pointerBackground;
  MenuRedraw redraw;
  bool escapeLeaves;
};

// Screen row of item 1..itemCount, the item on a row, and the pointer's
// column on it.
constexpr int MenuItemRow(int item) { return 6 + 2 * item; }
constexpr int MenuItemAt(int row) { return (row - 6) / 2; }
inline constexpr int kMenuPointerColumn = 28;

// Runs the menu until its last item is chosen (or Esc, where Esc leaves).
// Enter on any other item calls runItem with the item's number.
void MenuSelector(const Menu& menu, const std::function<void(int item)>& runItem);

}  // namespace orbilex
