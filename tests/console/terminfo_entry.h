#pragma once
// A terminal type's capabilities from the terminfo database, for the tests;
// a test fails when the type is missing.
#include <string>

#include "console/terminal_capabilities.h"

namespace orbilex::testkit {

TerminalCapabilities TerminfoEntry(const std::string& type);

}  // namespace orbilex::testkit
