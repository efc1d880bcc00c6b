#pragma once
// The menu images: the main menu and the four category menus, which differ
// only in their title.
#include "console/screen_image.h"
#include "records/category.h"

namespace orbilex {

extern const ScreenImage MainMenuScreen;

// The menu image of each category.
const ScreenImage& CategoryMenuScreen(Category category);

}  // namespace orbilex
