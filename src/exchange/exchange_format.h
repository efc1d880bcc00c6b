#pragma once
// The exchange formats by name, the writer and reader of each, and the
// format a file is in, told from its first characters.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/byte_source.h"
#include "exchange/entry_writer.h"
#include "exchange/read_entry.h"

namespace orbilex {

enum class ExchangeFormat { Tsv, Csv, Html, Vcard, Json };

// "tsv", "csv", "html", "vcard", "json".
std::string_view FormatName(ExchangeFormat format);
// The format of that name, in any letter case, as category names are taken.
std::optional<ExchangeFormat> FormatNamed(std::string_view name);

std::unique_ptr<EntryWriter> MakeEntryWriter(ExchangeFormat format, std::string& out);

struct StreamResult {
  // An input with an error is refused as a whole: the entries taken from
  // it before the error was found count for nothing.
  std::optional<FormatError> error;
  int systemError = 0;  // the errno of a failed read: the input is not read
};

// Reads the input a piece at a time, in memory bounded whatever its size,
// handing over each entry as it is read.
StreamResult ReadEntries(ExchangeFormat format, ByteSource& source, const EntryTaker& take);

// The same for bytes in memory, the entries gathered.
ReadResult ReadEntries(ExchangeFormat format, std::string_view bytes);

// The format of the file's text: a bookmark file begins with "<", a vCard
// file with BEGIN:VCARD, a JSON Lines file with "{", a CSV file with a
// header line that names the address column, or is a table of commas
// without a TAB in its first line (csv_format's ReadsAsCsvTable); anything
// else is read as TSV.
// The bytes are the input's first kDetectBytes, or all of it when shorter.
inline constexpr std::size_t kDetectBytes = 65536;
ExchangeFormat DetectFormat(std::string_view bytes);

}  // namespace orbilex
