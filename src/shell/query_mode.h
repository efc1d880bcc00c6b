#pragma once
// orbilex query TEXT: the query command of a mail client (mutt's
// query_command): a first line of free text, then one line per E-Mail
// entry whose address or description holds TEXT in any letter case, the
// address, a TAB, the description, a TAB and nothing more. Exit code 1
// when no entry matches.
#include "shell/command_line.h"

namespace orbilex {

int RunQuery(const CommandLine& command, const CommandStreams& streams);

}  // namespace orbilex
