/*
 * Runs the command line on three temporary files in place of the standard streams and collects the
 * exit code and the text written. The input is written and rewound before the run; the two outputs
 * are read back after it.
 */
#include "testkit/command_run.h"

#include <cstdio>
#include <memory>

#include "shell/command_line.h"

namespace orbilex::testkit {
namespace {

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Reads from the start whatever position the run left, in pieces of up to 4096 bytes. Lengths come
// from fread, so zero bytes in the output are kept.
std::string ContentsOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& input) {
  // Closed however the run ends, a test's simulated stop included.
  File in(std::tmpfile()), out(std::tmpfile()), err(std::tmpfile());
  std::fwrite(input.data(), 1, input.size(), in.get());
  // Without this the command would begin reading at the end of its input.
  std::rewind(in.get());
  CommandResult result;
  // The callback takes the place of the full-screen program: it only notes the request and reports
  // success.
  result.exitCode = RunCommandLine(arguments, [&result] {
    result.fullScreen = true;
    return 0;
  }, CommandStreams{in.get(), out.get(), err.get()});
  result.out = ContentsOf(out.get());
  result.err = ContentsOf(err.get());
  return result;
}

}  // namespace orbilex::testkit
