/*
 * Ties the main menu's image and item table to MenuSelector.
 */
#include "shell/main_menu.h"

#include "console/text_screen.h"
#include "shell/menu_screens.h"

namespace orbilex {

void MainMenu() {
  static constexpr Menu kMainMenu{&MainMenuScreen, ItemCount(kMainMenuItems), 5, MenuRedraw::OnEntryAndAfterAction,
                                  false};
  HideCursor();
  // The last item has no action to dereference; choosing it leaves instead.
  MenuSelector(kMainMenu, [](int item) { (*kMainMenuItems[item - 1].action)(); });
}

}  // namespace orbilex
