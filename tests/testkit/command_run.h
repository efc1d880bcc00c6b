#pragma once
// Runs the command line as the program's entry point does, with standard
// input, output and error in files of their own, and gives what came out.
#include <string>
#include <vector>

namespace orbilex::testkit {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  bool fullScreen = false;  // the full-screen program was asked for
};

CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& input = "");

}  // namespace orbilex::testkit
