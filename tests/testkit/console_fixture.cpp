#include "testkit/console_fixture.h"

#include "console/field_input.h"
#include "console/text_screen.h"
#include "support/failure.h"

namespace orbilex::testkit {

void ConsoleTest::SetUp() {
  InitTextScreen(backend);
  ResetLineInput();  // as the start-up does: each test begins with no previous line
}

std::optional<int> ExitCodeOf(const std::function<void()>& code) {
  try {
    code();
  } catch (const ProgramExit& exit) {
    if (exit.failure) ErrorStop(*exit.failure);
    return exit.exitCode;
  }
  return std::nullopt;
}

}  // namespace orbilex::testkit
