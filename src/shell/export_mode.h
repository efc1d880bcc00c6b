#pragma once
// orbilex export: the entries of the categories named, newest first, on
// standard output in one of the exchange formats. It changes no file (but
// for putting back what a stopped rebuild left) and reads under the shared
// lock. What a format cannot hold of an entry is said on standard error,
// naming the entry.
#include "shell/command_line.h"

namespace orbilex {

int RunExport(const CommandLine& command, const CommandStreams& streams);

}  // namespace orbilex
