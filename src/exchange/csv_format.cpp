#include "exchange/csv_format.h"

#include <algorithm>
#include <array>
#include <functional>

#include "exchange/entry_rules.h"
#include "exchange/exchange_category.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "exchange/row_store.h"
#include "support/ascii_case.h"

namespace orbilex {
namespace {

// Quotes the field only if it holds a character that would otherwise end or confuse it: a "b", c
// goes out as "a ""b"", c".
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

// Takes each field of a record as it is read, with its index in the record.
using FieldTaker = std::function<void(std::size_t index, const HeldText& field)>;

// Reads the records of RFC 4180 one at a time, a field at a time,
// counting lines.
class CsvParser {
 public:
  explicit CsvParser(InputText& text) : text_(text) {}

  // The next record, each field to the taker, its line and number of
  // fields; false at the end of the text or at an error.
  bool Next(const FieldTaker& take, long& line, std::size_t& fields, std::optional<FormatError>& error) {
    if (text_.AtEnd()) return false;
    line = place_.line;
    fields = 0;
    for (;;) {
      field_.Clear();
      if (text_.Peek() == U'"') {
        if (!Quoted(error)) return false;
      } else if (!Plain(error)) {
        return false;
      }
      take(fields++, field_);
      if (!text_.AtEnd()) {
        if (text_.Peek() == U',') {
          Step();
          continue;
        }
        // The line end: LF or CR LF.
        if (text_.Peek() == U'\r') Step();
        Step();
      }
      blank_ = fields == 1 && field_.empty();
      return true;
    }
  }
  // Whether the record Next gave last is a line with nothing on it, which
  // holds no entry.
  bool Blank() const { return blank_; }

 private:
  void Step() {
    place_.Past(text_.Peek());
    text_.Skip();
  }
  bool AtFieldEnd() {
    const std::u32string_view two = text_.Ahead(2);
    const char32_t c = two[0];
    return c == U',' || c == U'\n' || (c == U'\r' && two.size() == 2 && two[1] == U'\n');
  }
  // The characters of the window up to the first of the stops, taken
  // into the field; how many.
  std::size_t Run(std::u32string_view stops) {
    const std::u32string_view window = text_.Window();
    std::size_t run = 0;
    while (run < window.size() && stops.find(window[run]) == std::u32string_view::npos) ++run;
    field_.Add(window.substr(0, run));
    place_.column += static_cast<long>(run);
    text_.Skip(run);
    return run;
  }
  bool Quoted(std::optional<FormatError>& error) {
    const TextPlace start = place_;
    Step();
    for (;;) {
      if (Run(U"\"\n") > 0) continue;
      if (text_.AtEnd()) {
        error = FormatError{start.line, start.column, "a quoted field that never ends"};
        return false;
      }
      const char32_t c = text_.Peek();
      Step();
      if (c == U'"') {
        if (!text_.AtEnd() && text_.Peek() == U'"') {
          field_.Add(U'"');
          Step();
          continue;
        }
        break;
      }
      field_.Add(c);
    }
    if (!text_.AtEnd() && !AtFieldEnd()) {
      error = FormatError{place_.line, place_.column, "a character after the closing quote of a field"};
      return false;
    }
    return true;
  }
  bool Plain(std::optional<FormatError>& error) {
    for (;;) {
      if (Run(U",\n\r\"") > 0) continue;
      if (text_.AtEnd() || AtFieldEnd()) return true;
      if (text_.Peek() == U'"') {
        error = FormatError{place_.line, place_.column, "a quote inside a field that is not quoted"};
        return false;
      }
      field_.Add(text_.Peek());  // a CR that ends no line
      Step();
    }
  }

  InputText& text_;
  HeldText field_;
  TextPlace place_;  // of the character at hand
  bool blank_ = false;  // the last record is a line with nothing on it
};

// The columns of a file whose header line names them.
struct NamedColumns {
  std::optional<std::size_t> category, address, description;
};

// What the first line tells, read a field at a time: the columns named
// category, address and description, in any letter case (an error when a
// name comes twice); whether a field holds an address; the display name's
// column, for a table of other names.
class FirstLine {
 public:
  void Take(std::size_t index, const HeldText& field, bool holds) {
    constexpr std::array<std::u32string_view, 3> kColumns = {U"category", U"address", U"description"};
    std::array<std::optional<std::size_t>*, 3> found = {&named.category, &named.address, &named.description};
    const bool whole = field.whole();
    for (std::size_t name = 0; name < kColumns.size(); ++name)
      if (whole && EqualIgnoringAsciiCase(field.text(), kColumns[name])) {
        if (*found[name] && twice.empty()) twice = "two columns named " + Utf8Of(kColumns[name]);
        *found[name] = index;
      }
    constexpr std::array<std::u32string_view, 4> kNames = {U"display name", U"name", U"full name", U"description"};
    for (std::size_t name = 0; name < kNames.size(); ++name)
      if (whole && !displayNames[name] && EqualIgnoringAsciiCase(field.text(), kNames[name])) displayNames[name] = index;
    if (holds) holdsAnAddress = true;
  }
  std::optional<std::size_t> DisplayName() const {
    for (const std::optional<std::size_t>& column : displayNames)
      if (column) return column;
    return std::nullopt;
  }

  NamedColumns named;
  std::string twice;  // the error of a name that comes twice
  std::array<std::optional<std::size_t>, 4> displayNames;
  bool holdsAnAddress = false;
};

FormatError FieldCountError(long line, std::size_t fields, bool header, std::size_t firstFields) {
  return FormatError{line, 0,
                     std::to_string(fields) + " fields where the " + (header ? "header line" : "first line") +
                         " has " + std::to_string(firstFields)};
}

// The columns a table of other names is read by may be this many at most.
constexpr std::size_t kMostTableColumns = 65536;

class CsvReader {
 public:
  CsvReader(InputText& text, const EntryTaker& take) : parser_(text), take_(take) {}

  // The first line, then the entries: by the names of the header line
  // where it names an address column; otherwise by what the columns hold,
  // the first line a header when it holds no address.
  std::optional<FormatError> Read() {
    FirstLine first;
    long line = 0;
    std::size_t fields = 0;
    // The first line is kept as a row, its addresses counted, until it is
    // told whether it is one.
    const bool got = parser_.Next(
        [&](std::size_t index, const HeldText& field) {
          const bool holds = HoldsAnAddress(field.text());
          first.Take(index, field, holds);
          // A table of more columns is refused: what is past them is not kept.
          if (index >= kMostTableColumns) return;
          addresses_.push_back(0);
          StoreField(index, field, holds);
        },
        line, fields, error_);
    if (!got) {
      if (!error_) error_ = FormatError{1, 0, "no header line"};
      return error_;
    }
    if (!first.twice.empty()) return FormatError{1, 0, first.twice};
    header_ = first.named.address || !first.holdsAnAddress;
    firstFields_ = fields;
    if (first.named.address) {
      rows_.Clear();
      ReadNamed(first.named);
      return error_;
    }
    if (header_) {
      rows_.Clear();
      std::ranges::fill(addresses_, 0);
    } else {
      rows_.EndRow(line, parser_.Blank());
    }
    // A table of more columns is refused once a row of it comes.
    if (!header_ && firstFields_ > kMostTableColumns) return TooManyFields(line);
    if (!ReadTable()) return error_;
    ReplayTable(header_ ? first.DisplayName() : std::nullopt);
    return error_;
  }

 private:
  void ReadNamed(const NamedColumns& named) {
    const std::array<std::optional<std::size_t>, 3> columns = {named.address, named.description, named.category};
    std::array<HeldText, 3> kept;
    long line = 0;
    std::size_t fields = 0;
    auto keep = [&](std::size_t index, const HeldText& field) {
      for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == index) kept[i] = field;
    };
    while (parser_.Next(keep, line, fields, error_)) {
      if (parser_.Blank()) continue;
      if (fields != firstFields_) {
        error_ = FieldCountError(line, fields, true, firstFields_);
        return;
      }
      ReadEntry entry;
      entry.line = line;
      kept[0].CopyTo(entry.address, entry.addressLength);
      if (columns[1]) kept[1].CopyTo(entry.description, entry.descriptionLength);
      if (columns[2] && !kept[2].empty()) SetCategoryNamed(entry, kept[2].text());
      take_(std::move(entry));
    }
  }

  // A field of a table into the store, counted where it holds an address.
  void StoreField(std::size_t index, const HeldText& field, bool holds) {
    if (holds) ++addresses_[index];
    rows_.Field(field.text(), field.length(), holds);
  }

  static FormatError TooManyFields(long line) {
    return FormatError{line, 0, "more than " + std::to_string(kMostTableColumns) + " fields in a line of a table"};
  }

  // The rows after the first line into the store, counting the addresses
  // of each column; false at an error.
  bool ReadTable() {
    long line = 0;
    std::size_t fields = 0;
    auto store = [&](std::size_t index, const HeldText& field) {
      // A row of more fields than the first line is an error, and so is a
      // row of more than a table may have: what is past them is not kept.
      if (index < addresses_.size()) StoreField(index, field, HoldsAnAddress(field.text()));
    };
    while (parser_.Next(store, line, fields, error_)) {
      const bool blank = parser_.Blank();
      if (!blank && fields != firstFields_) {
        error_ = FieldCountError(line, fields, header_, firstFields_);
        return false;
      }
      if (!blank && fields > kMostTableColumns) {
        error_ = TooManyFields(line);
        return false;
      }
      rows_.EndRow(line, blank);
    }
    return !error_;
  }

  // The entries of the rows stored: the column that holds the most
  // addresses (the first of those that hold as many) is the address; the
  // description is the display name where a header names one and the row
  // has it, else the first other field of the row that holds text and no
  // address.
  void ReplayTable(std::optional<std::size_t> displayName) {
    const auto most = std::max_element(addresses_.begin(), addresses_.end());
    if (most == addresses_.end() || *most == 0) {
      error_ = FormatError{1, 0, "no column named address in the header line, nor one that holds addresses"};
      return;
    }
    const auto address = static_cast<std::size_t>(most - addresses_.begin());
    RowStore::StoredField field, addressField, displayField, otherField;
    bool display = false, other = false;
    std::size_t index = 0;
    long line = 0;
    for (RowStore::Got got; (got = rows_.Next(field, line)) != RowStore::Got::End;) {
      if (got == RowStore::Got::Field) {
        if (index == address) {
          addressField = field;
        } else if (!other && field.length > 0 && !field.holdsAnAddress) {
          otherField = field;
          other = true;
        }
        if (displayName == index && field.length > 0) {
          displayField = field;
          display = true;
        }
        ++index;
        continue;
      }
      if (got == RowStore::Got::RowDropped) {
        index = 0;
        display = other = false;
        continue;
      }
      ReadEntry entry;
      entry.line = line;
      entry.address = std::move(addressField.text);
      entry.addressLength = addressField.length;
      const RowStore::StoredField* description = display ? &displayField : other ? &otherField : nullptr;
      if (description != nullptr) {
        entry.description = description->text;
        entry.descriptionLength = description->length;
      }
      take_(std::move(entry));
      index = 0;
      display = other = false;
    }
  }

  CsvParser parser_;
  const EntryTaker& take_;
  RowStore rows_;
  bool header_ = false;
  std::size_t firstFields_ = 0;
  // Of each column of a table: as many as the first line has fields, at
  // most kMostTableColumns.
  std::vector<std::size_t> addresses_;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvWriter(std::string& out) { return std::make_unique<CsvWriter>(out); }

std::optional<FormatError> ReadCsv(InputText& text, const EntryTaker& take) { return CsvReader(text, take).Read(); }

bool ReadsAsCsvTable(std::string_view bytes, bool cutShort) {
  ByteSource source = ByteSource::OfBytes(bytes);
  InputText text(source);
  CsvParser parser(text);
  std::optional<FormatError> error;
  long line = 0;
  std::size_t fields = 0, first = 0;
  const FieldTaker look = [](std::size_t, const HeldText&) {};
  while (parser.Next(look, line, fields, error)) {
    if (parser.Blank()) continue;
    if (first == 0) first = fields;
    if (fields != first) return false;
  }
  // Of bytes cut short, a quoted field may go on past them.
  if (error && cutShort && error->message == "a quoted field that never ends") error.reset();
  text.CheckRest();
  if (text.BadByte() || error || first < 2) return false;
  // Lines that are each an address as a whole are TSV's, commas or not.
  std::size_t badAt = 0;
  const std::optional<std::u32string> decoded = DecodeUtf8(bytes, badAt);
  for (std::u32string_view rest = *decoded; !rest.empty();) {
    const std::size_t end = std::min(rest.find(U'\n'), rest.size());
    std::u32string_view line = rest.substr(0, end);
    if (line.ends_with(U'\r')) line.remove_suffix(1);
    if (!line.empty() && !HoldsAnAddress(line)) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

}  // namespace orbilex
