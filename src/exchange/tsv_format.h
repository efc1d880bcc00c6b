#pragma once
// Tab-separated lines: the full address, a TAB, the description, for
// scripts and pickers such as fzf. A TAB, CR, LF, bell (code 7) or
// backslash of the text is written \t, \r, \n, \a or \\. An E-Mail address
// that would read as a link of another category is written as a mailto:
// link.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/input_text.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeTsvWriter(std::string& out);
// Reads the text, handing over each entry as it is read; the error where
// the text stops being in its format.
std::optional<FormatError> ReadTsv(InputText& text, const EntryTaker& take);

}  // namespace orbilex
