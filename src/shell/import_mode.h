#pragma once
// orbilex import FILE...: the entries of each file put in front of the old
// ones of their categories, in the order of the input; a mailto: link of
// several addresses is an entry for each. Each entry must be one the Add
// form could have taken; one that is not, or that is identical to one
// stored or to one earlier in the input, is not stored, and standard error
// says why, with its place, and so it does of each entry stored under
// http:// or with look-alikes. A file that is not in its
// format is refused as a whole. The import takes the exclusive lock, puts
// back what a stopped rebuild left, and stores every new entry or, should
// it be stopped, none (records/import_journal). The exit code is 0 when
// nothing was refused, 1 otherwise.
#include <optional>
#include <string>
#include <vector>

#include "exchange/entry_rules.h"
#include "exchange/exchange_format.h"
#include "shell/command_line.h"

namespace orbilex {

// One input, read whole: its name in the messages and its bytes.
struct ImportSource {
  std::string name;
  std::string bytes;
};

// The import of inputs already read; format nothing tells each one's.
int ImportSources(const std::vector<ImportSource>& sources, std::optional<ExchangeFormat> format,
                  const AdmitOptions& options, const CommandStreams& streams);

// Reads the files (- is standard input), then imports them.
int RunImport(const CommandLine& command, const CommandStreams& streams);

}  // namespace orbilex
