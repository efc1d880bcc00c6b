#pragma once
// The command line: the modes that get entries in and out of the address
// books without the screen (export, import, query, sync), --help (-h) and --version,
// and -C DIR, which runs any mode, the full-screen one too, as if started
// in DIR. Without arguments the program is the full-screen one alone.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_format.h"
#include "records/category.h"
#include "shell/command_streams.h"

namespace orbilex {

// The exit status of a mode that ran out of memory.
inline constexpr int kOutOfMemory = 203;

extern const std::string_view kUsage;

struct CommandLine {
  enum class Mode { FullScreen, Help, Version, Export, Import, Query, Sync };
  Mode mode = Mode::FullScreen;
  std::vector<std::string> directories;  // of -C, in order
  // export
  ExchangeFormat format = ExchangeFormat::Tsv;
  std::vector<Category> categories;  // each once, in the order named; all when none is
  // import
  std::optional<ExchangeFormat> importFormat;  // nothing: told from each file
  bool httpsAsHttp = false;
  bool approximate = false;  // sync too
  std::vector<std::string> files;  // sync: the vdir alone
  // sync
  bool dryRun = false;
  // query
  std::string text;
};

// The command line of the arguments after the program's name, or what is
// wrong with it.
struct ParsedCommandLine {
  std::optional<CommandLine> command;
  std::string error;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Runs the command line and returns the exit code: 2 for a wrong command
// line (its fault and a pointer to --help on standard error) or a directory
// of -C that cannot be entered; otherwise that of the mode (--help and
// --version too end as export does when standard output takes no more).
// The full-screen mode is given, since only the program's entry point knows
// the terminal.
int RunCommandLine(const std::vector<std::string>& arguments, const std::function<int()>& runFullScreen,
                   const CommandStreams& streams = {});

}  // namespace orbilex
