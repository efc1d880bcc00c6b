#include <string>
#include <vector>

#include "console/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/command_streams.h"
#include "shell/startup.h"

namespace {

int RunFullScreen() {
  std::string error;
  std::unique_ptr<orbilex::TerminalBackend> terminal = orbilex::TerminalBackend::Open(error);
  if (!terminal) {
    // The reason may quote TERM, which holds whatever it was set to.
    orbilex::Say(orbilex::CommandStreams{}, error);
    return 1;
  }
  int exitCode;
  try {
    exitCode = orbilex::RunOrbilex(*terminal);
  } catch (...) {
    // Whatever ends the program, the terminal is given back in order.
    terminal->Restore();
    throw;
  }
  terminal->Restore();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return RunFullScreen();
  return orbilex::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), RunFullScreen);
}
