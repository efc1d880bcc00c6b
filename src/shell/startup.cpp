#include "shell/startup.h"

#include "console/text_screen.h"
#include "support/failure.h"

namespace orbilex {

int RunOrbilex(ScreenBackend& screen) {
  try {
    InitTextScreen(screen);
    return 0;
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
}

}  // namespace orbilex
