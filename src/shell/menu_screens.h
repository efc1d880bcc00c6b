#pragma once
// The menu images: the main menu and the four category menus, which differ
// only in their title.
#include "addressbook/category_table.h"
#include "console/screen_image.h"

namespace orbilex {

extern const ScreenImage MainMenuScreen;
extern const ScreenImage EmailMenuScreen;
extern const ScreenImage FtpMenuScreen;
extern const ScreenImage TelnetMenuScreen;
extern const ScreenImage WwwMenuScreen;

// The menu image of each category.
const ScreenImage& CategoryMenuScreen(Category category);

}  // namespace orbilex
