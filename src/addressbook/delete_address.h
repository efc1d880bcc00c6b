#pragma once
// Delete: removes every entry of a category whose stored address is
// identical to the typed key, and reports whether anything went.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

// The blue prompt panel of rows 8 to 10 with its light-shade shadow.
extern const ScreenImage DeleteScreen;

void DeleteAddress(Category category);

}  // namespace orbilex
