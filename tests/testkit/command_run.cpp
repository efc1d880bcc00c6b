#include "testkit/command_run.h"

#include <cstdio>

#include "shell/command_line.h"

namespace orbilex::testkit {
namespace {

std::string ContentsOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& input) {
  CommandStreams streams{std::tmpfile(), std::tmpfile(), std::tmpfile()};
  std::fwrite(input.data(), 1, input.size(), streams.in);
  std::rewind(streams.in);
  CommandResult result;
  result.exitCode = RunCommandLine(arguments, [&result] {
    result.fullScreen = true;
    return 0;
  }, streams);
  std::fclose(streams.in);
  result.out = ContentsOf(streams.out);
  result.err = ContentsOf(streams.err);
  return result;
}

}  // namespace orbilex::testkit
