#pragma once
// The menu of one category: the five operations on its address book.
#include <array>

#include "addressbook/add_address.h"
#include "addressbook/category_table.h"
#include "addressbook/delete_address.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"
#include "shell/menu_selector.h"

namespace orbilex {

using CategoryAction = void (*)(Category);

// The items of every category menu, in menu order; the last leaves.
inline constexpr auto kCategoryMenuItems = std::to_array<MenuItem<CategoryAction>>({
    {"Add Address", AddAddress},
    {"Delete Address", DeleteAddress},
    {"Search For Address", SearchForAddress},
    {"View Address List", ViewAddressList},
    {"Print Address List", PrintAddressList},
    {"Exit To Main Menu", std::nullopt},
});
static_assert(LastItemLeaves(kCategoryMenuItems));

// Runs until the last item, Exit To Main Menu, is chosen, or Esc. Starts on
// item 1 every time.
void CategoryMenu(Category category);

}  // namespace orbilex
