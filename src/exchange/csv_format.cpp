#include "exchange/csv_format.h"

#include <array>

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
    AppendField(out_, Utf8OfStored(entry.Description()));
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

// The header line, then the entries.
ReadResult ReadCsvText(std::u32string_view text) {
  ReadResult result;
  CsvParser parser(text);
  Record header;
  if (!parser.Next(header, result.error)) {
    if (!result.error) result.error = FormatError{1, 0, "no header line"};
    return result;
  }
  constexpr std::array<std::u32string_view, 3> kColumns = {U"category", U"address", U"description"};
  std::array<std::optional<std::size_t>, 3> column;
  for (std::size_t i = 0; i < header.fields.size(); ++i)
    for (std::size_t name = 0; name < kColumns.size(); ++name)
      if (EqualIgnoringAsciiCase(header.fields[i], kColumns[name])) {
        if (column[name]) {
          result.error = FormatError{1, 0, "two columns named " + Utf8Of(kColumns[name])};
          return result;
        }
        column[name] = i;
      }
  if (!column[1]) {
    result.error = FormatError{1, 0, "no column named address in the header line"};
    return result;
  }
  Record record;
  while (parser.Next(record, result.error)) {
    // A line with nothing on it holds no entry.
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;
    if (record.fields.size() != header.fields.size()) {
      result.error = FormatError{record.line, 0,
                                 std::to_string(record.fields.size()) + " fields where the header line has " +
                                     std::to_string(header.fields.size())};
      return result;
    }
    ReadEntry entry;
    entry.line = record.line;
    entry.address = record.fields[*column[1]];
    if (column[2]) entry.description = record.fields[*column[2]];
    if (column[0] && !record.fields[*column[0]].empty()) {
      const std::u32string& name = record.fields[*column[0]];
      entry.category = CategoryNamed(Utf8Of(name));
      if (!entry.category) entry.refusal = "no category is named " + Utf8Of(name);
    }
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvWriter(std::string& out) { return std::make_unique<CsvWriter>(out); }

ReadResult ReadCsv(std::string_view bytes) { return ReadDecoded(bytes, ReadCsvText); }

}  // namespace orbilex
