#include "exchange/exchange_format.h"

#include <array>

#include "exchange/csv_format.h"
#include "exchange/html_format.h"
#include "exchange/input_text.h"
#include "exchange/json_format.h"
#include "exchange/tsv_format.h"
#include "exchange/vcard_format.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// In the order of ExchangeFormat, since both lookups convert between the position here and the
// enum value.
constexpr std::array<std::string_view, 5> kNames = {"tsv", "csv", "html", "vcard", "json"};

// Reads an input of a format read as UTF-8 text.
std::optional<FormatError> ReadText(ExchangeFormat format, ByteSource& source, const EntryTaker& take) {
  InputText text(source);
  std::optional<FormatError> error;
  switch (format) {
    case ExchangeFormat::Tsv: error = ReadTsv(text, take); break;
    case ExchangeFormat::Csv: error = ReadCsv(text, take); break;
    case ExchangeFormat::Html: error = ReadHtml(text, take); break;
    case ExchangeFormat::Json: error = ReadJson(text, take); break;
    case ExchangeFormat::Vcard: break;
  }
  // A byte that is not UTF-8 refuses the input wherever it is, also after
  // an error of its format.
  text.CheckRest();
  if (text.BadByte()) error = text.BadByte();
  return error;
}

}  // namespace

std::string_view FormatName(ExchangeFormat format) { return kNames[static_cast<std::size_t>(format)]; }

std::optional<ExchangeFormat> FormatNamed(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (EqualIgnoringAsciiCase(name, kNames[i])) return static_cast<ExchangeFormat>(i);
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
  // Reached only by a value that is none of the enumerators.
  return nullptr;
}

StreamResult ReadEntries(ExchangeFormat format, ByteSource& source, const EntryTaker& take) {
  // vCard is read as bytes: a value may be in another charset.
  std::optional<FormatError> error =
      format == ExchangeFormat::Vcard ? ReadVcard(source, take) : ReadText(format, source, take);
  // A failed read leaves the input not read, whatever was found in it.
  if (source.error() != 0) return StreamResult{std::nullopt, source.error()};
  return StreamResult{std::move(error), 0};
}

ReadResult ReadEntries(ExchangeFormat format, std::string_view bytes) {
  ByteSource source = ByteSource::OfBytes(bytes);
  ReadResult result;
  result.error = ReadEntries(format, source, [&result](ReadEntry&& entry) { result.entries.push_back(std::move(entry)); }).error;
  // The entries of an input with an error count for nothing.
  if (result.error) result.entries.clear();
  return result;
}

ExchangeFormat DetectFormat(std::string_view bytes) {
  // Of a longer input, the bytes end in a line cut short: it is left out.
  const bool cutShort = bytes.size() >= kDetectBytes;
  if (cutShort) {
    bytes = bytes.substr(0, kDetectBytes);
    if (const std::size_t end = bytes.rfind('\n'); end != std::string_view::npos) bytes = bytes.substr(0, end + 1);
  }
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
  return ReadsAsCsvTable(bytes, cutShort) ? ExchangeFormat::Csv : ExchangeFormat::Tsv;
}

}  // namespace orbilex
