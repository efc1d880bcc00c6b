#pragma once
// The exchange formats by name, the writer and reader of each, and the
// format a file is in, told from its first characters.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/entry_writer.h"
#include "exchange/read_entry.h"

namespace orbilex {

enum class ExchangeFormat { Tsv, Csv, Html, Vcard, Json };

// "tsv", "csv", "html", "vcard", "json".
std::string_view FormatName(ExchangeFormat format);
std::optional<ExchangeFormat> FormatNamed(std::string_view name);

std::unique_ptr<EntryWriter> MakeEntryWriter(ExchangeFormat format, std::string& out);
ReadResult ReadEntries(ExchangeFormat format, std::string_view bytes);

// The format of the file's text: a bookmark file begins with "<", a vCard
// file with BEGIN:VCARD, a JSON Lines file with "{", a CSV file with a
// header line that names the address column, or is a table of commas
// without a TAB in its first line (csv_format's ReadsAsCsvTable); anything
// else is read as TSV.
ExchangeFormat DetectFormat(std::string_view bytes);

}  // namespace orbilex
