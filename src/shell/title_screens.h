#pragma once
// The screens shown before the main menu and after it.
#include "console/screen_image.h"

namespace orbilex {

// "The Orbilex", "1.0" (the start-up writes the version over it) and
// "By Pellworth" in a blue box.
extern const ScreenImage TitleScreen;
// "THANK YOU FOR USING THE ORBILEX!" in a magenta box across the top rows.
extern const ScreenImage FarewellScreen;

// Where the start-up writes the version on the title screen.
inline constexpr int kVersionColumn = 39;
inline constexpr int kVersionRow = 9;

}  // namespace orbilex
