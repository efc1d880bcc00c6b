#pragma once
// The pointer selector that both menu levels run: a triangle in front of the
// current item, moved by the arrows (or the capitals H, P, K, M) with wrap
// at both ends, or by the item's digit; Enter runs the item under it.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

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

// One item of a menu's table, from which both the menu's image and its
// selector are made, so that an item and its action cannot disagree: the
// image writes the text after the item's number ("1. "), and Enter on the
// item runs its action.
template <typename Action>
struct MenuItem {
  std::string_view text;
  // None on the last item, which leaves the menu. An optional rather than
  // a null pointer, so that the table's check is a constant expression in
  // every build (a function's address compared with null is not, under the
  // sanitizers).
  std::optional<Action> action;
};

// A table one digit can choose from, whose last item, and only that one,
// leaves.
template <typename Action, std::size_t items>
constexpr bool LastItemLeaves(const std::array<MenuItem<Action>, items>& table) {
  if (items < 2 || items > 9) return false;
  for (std::size_t i = 0; i < items; ++i)
    if (table[i].text.empty() || table[i].action.has_value() == (i + 1 == items)) return false;
  return true;
}

template <typename Action, std::size_t items>
constexpr int ItemCount(const std::array<MenuItem<Action>, items>&) {
  return static_cast<int>(items);
}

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
