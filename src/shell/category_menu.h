#pragma once
// The menu of one category: the five operations on its address book.
#include "addressbook/category_table.h"

namespace orbilex {

// Runs until "6. Exit To Main Menu" or Esc. Starts on item 1 every time.
void CategoryMenu(Category category);

}  // namespace orbilex
