#pragma once
// Comma-separated values as RFC 4180 has them: a header line
// "category,address,description", then one entry a line, a field in double
// quotes where it holds a comma, a quote or a line end, a quote in it
// doubled; lines end with CR LF. Reading takes the columns by the names of
// the header in any order and letter case (address is needed, the others
// may be missing, columns of other names are passed over), line ends of LF
// or CR LF, and line ends inside quoted fields as characters of the text.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeCsvWriter(std::string& out);
ReadResult ReadCsv(std::string_view bytes);

}  // namespace orbilex
