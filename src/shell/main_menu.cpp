#include "shell/main_menu.h"

#include "addressbook/category_table.h"
#include "console/text_screen.h"
#include "shell/category_menu.h"
#include "shell/menu_screens.h"
#include "shell/menu_selector.h"

namespace orbilex {

void MainMenu() {
  static constexpr Menu kMainMenu{&MainMenuScreen, 5, 5, MenuRedraw::OnEntryAndAfterAction, false};
  HideCursor();
  // Items 1 to 4 are the categories in their table order; item 5 leaves.
  MenuSelector(kMainMenu, [](int item) { CategoryMenu(kAllCategories[item - 1]); });
}

}  // namespace orbilex
