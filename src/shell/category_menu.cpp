/*
 * Gives the selector the category's screen and a callback that runs the operation behind the
 * chosen item.
 */
#include "shell/category_menu.h"

#include <array>

#include "addressbook/add_address.h"
#include "addressbook/delete_address.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "shell/menu_screens.h"
#include "shell/menu_selector.h"

namespace orbilex {

void CategoryMenu(Category category) {
  // Items 1 to 5, in menu order; item 6 leaves.
  static constexpr std::array<void (*)(Category), 5> kOperations = {AddAddress, DeleteAddress, SearchForAddress,
                                                                     ViewAddressList, PrintAddressList};
  const Menu menu{&CategoryMenuScreen(category), 6, 4, MenuRedraw::BeforeEveryKey, true};
  // Item 1 is index 0 and item 5 index 4; item 6 would lie past the end, so the selector must not
  // pass it on.
  MenuSelector(menu, [category](int item) { kOperations[item - 1](category); });
}

}  // namespace orbilex
