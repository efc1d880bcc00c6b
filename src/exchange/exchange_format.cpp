#include "exchange/exchange_format.h"

#include <array>

#include "exchange/csv_format.h"
#include "exchange/html_format.h"
#include "exchange/json_format.h"
#include "exchange/tsv_format.h"
#include "exchange/vcard_format.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

constexpr std::array<std::string_view, 5> kNames = {"tsv", "csv", "html", "vcard", "json"};

}  // namespace

std::string_view FormatName(ExchangeFormat format) { return kNames[static_cast<std::size_t>(format)]; }

std::optional<ExchangeFormat> FormatNamed(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<ExchangeFormat>(i);
  return std::nullopt;
}

std::unique_ptr<EntryWriter> MakeEntryWriter(ExchangeFormat format, std::string& out) {
  switch (format) {
    case ExchangeFormat::Tsv: return MakeTsvWriter(out);
    case ExchangeFormat::Csv: return MakeCsvWriter(out);
    case ExchangeFormat::Html: return MakeHtmlWriter(out);
    case ExchangeFormat::Vcard: return MakeVcardWriter(out);
    case ExchangeFormat::Json: return MakeJsonWriter(out);
  }
  return nullptr;
}

ReadResult ReadEntries(ExchangeFormat format, std::string_view bytes) {
  switch (format) {
    case ExchangeFormat::Tsv: return ReadTsv(bytes);
    case ExchangeFormat::Csv: return ReadCsv(bytes);
    case ExchangeFormat::Html: return ReadHtml(bytes);
    case ExchangeFormat::Vcard: return ReadVcard(bytes);
    case ExchangeFormat::Json: return ReadJson(bytes);
  }
  return {};
}

// For now the input is gathered whole and read as bytes in memory.
StreamResult ReadEntries(ExchangeFormat format, ByteSource& source, const EntryTaker& take) {
  std::string bytes;
  char buffer[65536];
  while (const std::size_t got = source.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  if (source.error() != 0) return StreamResult{std::nullopt, source.error()};
  ReadResult read = ReadEntries(format, bytes);
  if (read.error) return StreamResult{read.error, 0};
  for (ReadEntry& entry : read.entries) {
    entry.addressLength = entry.address.size();
    entry.descriptionLength = entry.description.size();
    take(std::move(entry));
  }
  return {};
}

ExchangeFormat DetectFormat(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return ExchangeFormat::Tsv;
  const std::string_view text = bytes.substr(start);
  if (text[0] == '<') return ExchangeFormat::Html;
  if (text[0] == '{') return ExchangeFormat::Json;
  if (StartsWithIgnoringAsciiCase(text, "BEGIN:VCARD")) return ExchangeFormat::Vcard;
  // A header line: comma-separated names, one of them address.
  std::string_view header = bytes.substr(0, bytes.find('\n'));
  if (header.ends_with('\r')) header.remove_suffix(1);
  if (header.find(',') == std::string_view::npos) return ExchangeFormat::Tsv;
  for (std::size_t from = 0; from <= header.size();) {
    std::size_t comma = header.find(',', from);
    if (comma == std::string_view::npos) comma = header.size();
    std::string_view field = header.substr(from, comma - from);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    if (EqualIgnoringAsciiCase(field, "address")) return ExchangeFormat::Csv;
    from = comma + 1;
  }
  // A table of other columns, or of no header line, as address books
  // write it; a TAB makes TSV.
  if (header.find('\t') != std::string_view::npos) return ExchangeFormat::Tsv;
  return ReadsAsCsvTable(bytes) ? ExchangeFormat::Csv : ExchangeFormat::Tsv;
}

}  // namespace orbilex
