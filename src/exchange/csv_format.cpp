#include "exchange/csv_format.h"

#include <algorithm>
#include <array>

#include "exchange/entry_rules.h"
#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

void AppendField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

class CsvWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Begin() override { out_ += "category,address,description\r\n"; }
  void Entry(Category category, RecordView entry) override {
    out_ += ExchangeName(category);
    out_ += ',';
    AppendField(out_, FullAddress(category, entry));
    out_ += ',';
    AppendField(out_, ExportedUtf8(entry.Description()));
    out_ += "\r\n";
  }
};

struct Record {
  long line = 0;
  std::vector<std::u32string> fields;
};

// Reads the records of RFC 4180 one at a time, counting lines.
class CsvParser {
 public:
  explicit CsvParser(std::u32string_view text) : text_(text) {}

  // The next record; false at the end of the text or at an error.
  bool Next(Record& record, std::optional<FormatError>& error) {
    if (at_ >= text_.size()) return false;
    record = Record{line_, {}};
    std::u32string field;
    for (;;) {
      if (at_ < text_.size() && text_[at_] == U'"') {
        const long startLine = line_, startColumn = Column();
        ++at_;
        for (;;) {
          if (at_ >= text_.size()) {
            error = FormatError{startLine, startColumn, "a quoted field that never ends"};
            return false;
          }
          const char32_t c = text_[at_++];
          if (c == U'"') {
            if (at_ < text_.size() && text_[at_] == U'"') {
              field += U'"';
              ++at_;
              continue;
            }
            break;
          }
          if (c == U'\n') NewLine();
          field += c;
        }
        if (at_ < text_.size() && !AtFieldEnd()) {
          error = FormatError{line_, Column(), "a character after the closing quote of a field"};
          return false;
        }
      } else {
        while (at_ < text_.size() && !AtFieldEnd()) {
          if (text_[at_] == U'"') {
            error = FormatError{line_, Column(), "a quote inside a field that is not quoted"};
            return false;
          }
          field += text_[at_++];
        }
      }
      record.fields.push_back(std::move(field));
      field.clear();
      if (at_ >= text_.size()) return true;
      if (text_[at_] == U',') {
        ++at_;
        continue;
      }
      // The line end: LF or CR LF.
      if (text_[at_] == U'\r') ++at_;
      ++at_;
      NewLine();
      return true;
    }
  }

 private:
  bool AtFieldEnd() const {
    const char32_t c = text_[at_];
    return c == U',' || c == U'\n' || (c == U'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == U'\n');
  }
  void NewLine() {
    ++line_;
    lineStart_ = at_;
  }
  long Column() const { return static_cast<long>(at_ - lineStart_) + 1; }

  std::u32string_view text_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  long line_ = 1;
};

// The columns of a file whose header line names them.
struct NamedColumns {
  std::optional<std::size_t> category, address, description;
};

// The columns of the header that are named category, address and
// description, in any letter case; false (with the error set) when a name
// comes twice.
bool FindNamedColumns(const Record& header, NamedColumns& columns, std::optional<FormatError>& error) {
  constexpr std::array<std::u32string_view, 3> kColumns = {U"category", U"address", U"description"};
  std::array<std::optional<std::size_t>*, 3> found = {&columns.category, &columns.address, &columns.description};
  for (std::size_t i = 0; i < header.fields.size(); ++i)
    for (std::size_t name = 0; name < kColumns.size(); ++name)
      if (EqualIgnoringAsciiCase(header.fields[i], kColumns[name])) {
        if (*found[name]) {
          error = FormatError{1, 0, "two columns named " + Utf8Of(kColumns[name])};
          return false;
        }
        *found[name] = i;
      }
  return true;
}

ReadEntry NamedEntry(const Record& record, const NamedColumns& columns) {
  ReadEntry entry;
  entry.line = record.line;
  entry.address = record.fields[*columns.address];
  if (columns.description) entry.description = record.fields[*columns.description];
  if (columns.category && !record.fields[*columns.category].empty()) {
    const std::u32string& name = record.fields[*columns.category];
    entry.category = CategoryNamed(Utf8Of(name));
    if (!entry.category) entry.refusal = "no category is named " + Utf8Of(name);
  }
  return entry;
}

bool AnyHoldsAnAddress(const Record& record) {
  return std::any_of(record.fields.begin(), record.fields.end(), [](const std::u32string& f) { return HoldsAnAddress(f); });
}

// The columns of a table of other names, or of none, as address books
// write it: the column that holds the most addresses (the first of those
// that hold as many) is the address; the description is the display name
// where a header names one and the row has it, else the first other
// field of the row that holds text and no address.
class TableColumns {
 public:
  TableColumns(const std::vector<Record>& rows, const Record* header) {
    std::vector<std::size_t> addresses;
    for (const Record& row : rows)
      for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (addresses.size() <= i) addresses.resize(i + 1);
        if (HoldsAnAddress(row.fields[i])) ++addresses[i];
      }
    const auto most = std::max_element(addresses.begin(), addresses.end());
    if (most != addresses.end() && *most > 0) address_ = static_cast<std::size_t>(most - addresses.begin());
    if (header == nullptr) return;
    constexpr std::array<std::u32string_view, 4> kNames = {U"display name", U"name", U"full name", U"description"};
    for (std::u32string_view name : kNames)
      for (std::size_t i = 0; i < header->fields.size() && !displayName_; ++i)
        if (EqualIgnoringAsciiCase(header->fields[i], name)) displayName_ = i;
  }

  std::optional<std::size_t> Address() const { return address_; }

  ReadEntry EntryOf(const Record& row) const {
    ReadEntry entry;
    entry.line = row.line;
    entry.address = row.fields[*address_];
    if (displayName_ && !row.fields[*displayName_].empty()) {
      entry.description = row.fields[*displayName_];
      return entry;
    }
    for (std::size_t i = 0; i < row.fields.size(); ++i)
      if (i != *address_ && !row.fields[i].empty() && !HoldsAnAddress(row.fields[i])) {
        entry.description = row.fields[i];
        break;
      }
    return entry;
  }

 private:
  std::optional<std::size_t> address_, displayName_;
};

// The first line, then the entries: by the names of the header line where
// it names an address column; otherwise by what the columns hold, the
// first line a header when it holds no address.
ReadResult ReadCsvText(std::u32string_view text) {
  ReadResult result;
  CsvParser parser(text);
  Record first;
  if (!parser.Next(first, result.error)) {
    if (!result.error) result.error = FormatError{1, 0, "no header line"};
    return result;
  }
  NamedColumns named;
  if (!FindNamedColumns(first, named, result.error)) return result;
  const bool header = named.address || !AnyHoldsAnAddress(first);
  std::vector<Record> rows;
  if (!header) rows.push_back(first);
  Record record;
  while (parser.Next(record, result.error)) {
    // A line with nothing on it holds no entry.
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;
    if (record.fields.size() != first.fields.size()) {
      result.error = FormatError{record.line, 0,
                                 std::to_string(record.fields.size()) + " fields where the " +
                                     (header ? "header line" : "first line") + " has " +
                                     std::to_string(first.fields.size())};
      return result;
    }
    rows.push_back(std::move(record));
  }
  if (result.error) return result;
  if (named.address) {
    for (const Record& row : rows) result.entries.push_back(NamedEntry(row, named));
    return result;
  }
  const TableColumns columns(rows, header ? &first : nullptr);
  if (!columns.Address()) {
    result.error = FormatError{1, 0, "no column named address in the header line, nor one that holds addresses"};
    return result;
  }
  for (const Record& row : rows) result.entries.push_back(columns.EntryOf(row));
  return result;
}

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvWriter(std::string& out) { return std::make_unique<CsvWriter>(out); }

ReadResult ReadCsv(std::string_view bytes) { return ReadDecoded(bytes, ReadCsvText); }

bool ReadsAsCsvTable(std::string_view bytes) {
  std::size_t badAt = 0;
  const std::optional<std::u32string> text = DecodeUtf8(bytes, badAt);
  if (!text) return false;
  CsvParser parser(*text);
  Record record;
  std::optional<FormatError> error;
  std::size_t fields = 0;
  while (parser.Next(record, error)) {
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;
    if (fields == 0) fields = record.fields.size();
    if (record.fields.size() != fields) return false;
  }
  if (error || fields < 2) return false;
  // Lines that are each an address as a whole are TSV's, commas or not.
  for (std::u32string_view rest = *text; !rest.empty();) {
    const std::size_t end = std::min(rest.find(U'\n'), rest.size());
    std::u32string_view line = rest.substr(0, end);
    if (line.ends_with(U'\r')) line.remove_suffix(1);
    if (!line.empty() && !HoldsAnAddress(line)) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

}  // namespace orbilex
