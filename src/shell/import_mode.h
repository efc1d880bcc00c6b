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
//
// Each input is read a piece at a time, and nothing of it is held in
// memory beyond the entry at hand: the entries that may be stored go to a
// scratch file (shell/new_entries), which keeps a digest of each in
// memory to find repeats by, and what is said of every entry goes to
// another (shell/import_messages) until the lock is let go. Under the lock
// each data file of a category that gets entries is read once to find the
// entries stored already, and the others are written to the journal from
// the scratch file.
#include <optional>
#include <string>
#include <vector>

#include "exchange/entry_rules.h"
#include "exchange/exchange_format.h"
#include "shell/command_line.h"

namespace orbilex {

// One input: its name in the messages, and its bytes, or where they are
// read from when its turn comes: the file of that path, or standard input
// for "-".
struct ImportSource {
  std::string name;
  std::string bytes;
  std::string path;
};

// The import of the inputs; format nothing tells each one's.
int ImportSources(const std::vector<ImportSource>& sources, std::optional<ExchangeFormat> format,
                  const AdmitOptions& options, const CommandStreams& streams);

// Imports the files (- is standard input).
int RunImport(const CommandLine& command, const CommandStreams& streams);

}  // namespace orbilex
