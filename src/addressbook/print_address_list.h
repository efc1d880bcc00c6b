#pragma once
// Item 5 of every category menu: the category's address report, written to
// its report file or to the printer, as the user chooses.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

// The question "printer or file", in a blue panel with a shadow.
extern const ScreenImage PrintChoiceScreen;

void PrintAddressList(Category category);

}  // namespace orbilex
