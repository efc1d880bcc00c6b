#include "shell/command_streams.h"

#include <cerrno>

#include "shell/terminal_safe_text.h"

namespace orbilex {

void Say(const CommandStreams& streams, std::string_view message) {
  // Messages quote what the input files hold: no byte of them may act on
  // the terminal.
  const std::string shown = TerminalSafe(message);
  std::fprintf(streams.err, "orbilex: %s\n", shown.c_str());
  std::fflush(streams.err);
}

void Emit(const CommandStreams& streams, std::string& text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), streams.out) != text.size())
    throw OutputFailure{errno != 0 ? errno : EIO};
  text.clear();
}

void FinishOutput(const CommandStreams& streams, std::string& text) {
  Emit(streams, text);
  if (std::fflush(streams.out) != 0) throw OutputFailure{errno != 0 ? errno : EIO};
}

}  // namespace orbilex
