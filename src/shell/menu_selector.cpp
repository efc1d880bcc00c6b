#include "shell/menu_selector.h"

#include "console/text_screen.h"

namespace orbilex {
namespace {

constexpr Byte kEnter = 13;
constexpr Byte kEscape = 27;
// The arrows' second codes, which the capitals H, P, K and M also give.
constexpr Byte kUp = 72;
constexpr Byte kLeft = 75;
constexpr Byte kRight = 77;
constexpr Byte kDown = 80;
constexpr Byte kPointer = 16;
constexpr Byte kPointerColour = 14;

}  // namespace

void MenuSelector(const Menu& menu, const std::function<void(int item)>& runItem) {
  const int first = MenuItemRow(1);
  const int last = MenuItemRow(menu.itemCount);
  int row = first;
  if (menu.redraw == MenuRedraw::OnEntryAndAfterAction) ShowScreen(*menu.image);
  for (bool ended = false; !ended;) {
    if (menu.redraw == MenuRedraw::BeforeEveryKey) ShowScreen(*menu.image);

    MoveCursor(kMenuPointerColumn, row);
    SetForeground(kPointerColour);
    SetBackground(menu.pointerBackground);
    WriteChar(kPointer);
    Byte key = ReadKey();
    // The blank is written in the pointer's colours, so the cell shows the
    // box's background again.
    MoveCursor(kMenuPointerColumn, row);
    WriteChar(32);

    if (key == kDown || key == kRight) {
      row = row == last ? first : row + 2;
    } else if (key == kUp || key == kLeft) {
      row = row == first ? last : row - 2;
    } else if (key >= '1' && key < '1' + menu.itemCount) {
      row = MenuItemRow(key - '0');  // moves only; Enter runs the item
    }

    if (key == kEnter) {
      if (row == last) {
        ended = true;
      } else {
        runItem((row - 6) / 2);
        if (menu.redraw == MenuRedraw::OnEntryAndAfterAction) ShowScreen(*menu.image);
      }
    }
    if (key == kEscape && menu.escapeLeaves) ended = true;
  }
}

}  // namespace orbilex
