#include "shell/command_streams.h"

#include <cerrno>

namespace orbilex {

void Say(const CommandStreams& streams, std::string_view message) {
  std::fprintf(streams.err, "orbilex: %.*s\n", static_cast<int>(message.size()), message.data());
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
