#pragma once
// Comma-separated values as RFC 4180 has them: a header line
// "category,address,description", then one entry a line, a field in double
// quotes where it holds a comma, a quote or a line end, a quote in it
// doubled; lines end with CR LF. Reading takes the columns by the names of
// the header in any order and letter case (address is needed, the others
// may be missing, columns of other names are passed over), line ends of LF
// or CR LF, and line ends inside quoted fields as characters of the text.
//
// A table as address books write it, with a header line of other names
// ("First Name,Last Name,Display Name,...,Primary Email") or none, is read
// by what its columns hold: the column with the most addresses is the
// address, the description the display name (a column named Display Name,
// Name, Full Name or Description) or else the first other field of the
// line that holds text and no address. A file where no column holds an
// address is refused.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/input_text.h"
#include "exchange/read_entry.h"

namespace orbilex {

std::unique_ptr<EntryWriter> MakeCsvWriter(std::string& out);
// Reads the text, handing over each entry as it is read; the error where
// the text stops being in its format.
std::optional<FormatError> ReadCsv(InputText& text, const EntryTaker& take);

// The bytes read as CSV with one number of fields a line, at least two,
// and not every line of them is an address as a whole (TSV's entry of an
// address alone, which may hold a comma). Bytes cut short (the first bytes
// of a longer input) may end in a quoted field that goes on after them.
bool ReadsAsCsvTable(std::string_view bytes, bool cutShort = false);

}  // namespace orbilex
