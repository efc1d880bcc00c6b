#pragma once
// View: pages through a category's entries three at a time in the list
// window, newest first.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

// The framed list screen with the E-Mail title, which the other categories
// write over.
extern const ScreenImage AddressListScreen;

void ViewAddressList(Category category);

}  // namespace orbilex
