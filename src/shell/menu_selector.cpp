/*
 * Runs one menu as a loop of drawing the pointer, reading a key, blanking the pointer and acting
 * on the key. The current item is held only as its screen row, which outlives an action, so the
 * pointer comes back to the item just run.
 */
#include "shell/menu_selector.h"

#include "console/key_codes.h"
#include "console/text_screen.h"

namespace orbilex {
namespace {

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
    // Blanked before the row can change, since without a redraw the old pointer would stay on the
    // screen.
    WriteChar(32);

    if (key == kDownScan || key == kRightScan) {
      // Items stand two rows apart: with five, rows run from 8 to 16, and down from 16 wraps to 8.
      row = row == last ? first : row + 2;
    } else if (key == kUpScan || key == kLeftScan) {
      row = row == first ? last : row - 2;
    } else if (key >= '1' && key < '1' + menu.itemCount) {
      row = MenuItemRow(key - '0');  // moves only; Enter runs the item
    }

    if (key == kEnter) {
      if (row == last) {
        ended = true;
      } else {
        runItem(MenuItemAt(row));
        if (menu.redraw == MenuRedraw::OnEntryAndAfterAction) ShowScreen(*menu.image);
      }
    }
    if (key == kEsc && menu.escapeLeaves) ended = true;
  }
}

}  // namespace orbilex
