#pragma once
// The program's single entry and exit: title screen, main menu, farewell.
#include "console/screen_backend.h"

namespace orbilex {

// Runs the program on the given screen and returns its exit code: 0 after
// the farewell screen, 255 after Ctrl-Break, the failure code after a stop.
int RunOrbilex(ScreenBackend& screen);

}  // namespace orbilex
