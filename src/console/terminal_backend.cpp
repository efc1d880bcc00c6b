#include "console/terminal_backend.h"

namespace orbilex {

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string& error) {
  error = "the terminal back end is not built yet";
  return nullptr;
}

}  // namespace orbilex
