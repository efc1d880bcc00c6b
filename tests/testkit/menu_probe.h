#pragma once
// Reading a menu back from the screen.
#include "console/screen_image.h"

namespace orbilex::testkit {

// The item (1 to 6) whose row shows the pointer (code 16) in column 28, 0
// when no row does and -1 when more than one does.
int PointerItem(const ScreenImage& cells);

}  // namespace orbilex::testkit
