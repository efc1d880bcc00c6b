/*
 * Runs one category's menu: the chosen item, counted from 1, picks the action at item - 1.
 */
#include "shell/category_menu.h"

#include "shell/menu_screens.h"

namespace orbilex {

void CategoryMenu(Category category) {
  const Menu menu{&CategoryMenuScreen(category), ItemCount(kCategoryMenuItems), 4, MenuRedraw::BeforeEveryKey, true};
  MenuSelector(menu, [category](int item) { (*kCategoryMenuItems[item - 1].action)(category); });
}

}  // namespace orbilex
