/*
 * Loads a terminal type's capabilities for a test, which fails with the loader's message if
 * loading fails.
 */
#include "terminfo_entry.h"

#include <gtest/gtest.h>

namespace orbilex::testkit {

TerminalCapabilities TerminfoEntry(const std::string& type) {
  TerminalCapabilities capabilities;
  std::string error;
  EXPECT_TRUE(LoadTerminfo(type, capabilities, error)) << error;
  return capabilities;
}

}  // namespace orbilex::testkit
