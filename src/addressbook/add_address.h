#pragma once
// Add: asks for one address and its description and stores the new entry as
// the first record of the category's data file.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

// The blue form of rows 9 to 12 with its light-shade shadow.
extern const ScreenImage AddScreen;

void AddAddress(Category category);

}  // namespace orbilex
