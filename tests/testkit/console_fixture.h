#pragma once
// A text screen on the scripted keyboard, set up afresh for every test, and
// a way to run code that may end the program.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "testkit/headless_backend.h"
#include "testkit/temp_directory.h"

namespace orbilex::testkit {

class ConsoleTest : public ::testing::Test {
 protected:
  // Sets the text screen up on the backend.
  void SetUp() override;
  HeadlessBackend backend;
};

// The same, in a temporary directory of its own for the test's files.
class ConsoleTestInDirectory : public ConsoleTest {
 protected:
  TempDirectory directory;
};

// Runs the code; the exit code if it ended the program, nothing if it
// returned. A failure that ends it is shown as the full-screen program
// shows it: its run-time error line at the cursor.
std::optional<int> ExitCodeOf(const std::function<void()>& code);

}  // namespace orbilex::testkit
