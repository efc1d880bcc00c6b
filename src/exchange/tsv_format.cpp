#include "exchange/tsv_format.h"

#include "exchange/entry_rules.h"
#include "exchange/exchange_text.h"
#include "exchange/input_text.h"
#include "exchange/mailto_link.h"
#include "records/category_storage.h"
#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

void AppendEscaped(std::string& out, std::string_view stored) {
  for (char byte : stored) {
    switch (byte) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case kBellCode: out += "\\a"; break;
      default: AppendUtf8(out, CharacterOfByte(static_cast<Byte>(byte)));
    }
  }
}

class TsvWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    // An E-Mail address has no prefix, so one that begins like a link
    // would be read back into another category: it goes as a mailto: link.
    if (category == Category::Email && SchemeOf(TextOfStored(entry.Address()))) {
      AppendEscaped(out_, MailtoLink(entry.Address()));
    } else {
      out_ += StorageOf(category).addressPrefix;
      AppendEscaped(out_, entry.Address());
    }
    out_ += '\t';
    AppendEscaped(out_, entry.Description());
    out_ += '\n';
  }
};

std::u32string Unescaped(std::u32string_view text) {
  std::u32string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t meant = 0;
    if (text[i] == U'\\' && i + 1 < text.size()) {
      switch (text[i + 1]) {
        case U't': meant = U'\t'; break;
        case U'n': meant = U'\n'; break;
        case U'r': meant = U'\r'; break;
        case U'\\': meant = U'\\'; break;
        case U'a': meant = kBellCode; break;
        default: break;
      }
    }
    if (meant != 0) {
      plain += meant;
      ++i;
    } else {
      // Any other backslash is a character of the text.
      plain += text[i];
    }
  }
  return plain;
}

// An address, a TAB and a description, or an address alone; an empty line
// holds no entry.
void ReadTsvLine(const TextLine& line, ReadResult& result) {
  if (line.text.empty()) return;
  const std::size_t tab = line.text.find(U'\t');
  if (tab != std::u32string_view::npos) {
    if (const std::size_t second = line.text.find(U'\t', tab + 1); second != std::u32string_view::npos) {
      result.error = FormatError{line.number, static_cast<long>(second) + 1,
                                 "a second TAB: each line is an address, a TAB and a description"};
      return;
    }
  }
  ReadEntry entry;
  entry.line = line.number;
  entry.address = Unescaped(line.text.substr(0, tab));
  if (tab != std::u32string_view::npos) entry.description = Unescaped(line.text.substr(tab + 1));
  result.entries.push_back(std::move(entry));
}

}  // namespace

std::unique_ptr<EntryWriter> MakeTsvWriter(std::string& out) { return std::make_unique<TsvWriter>(out); }

ReadResult ReadTsv(std::string_view bytes) { return ReadEachLine(bytes, ReadTsvLine); }

}  // namespace orbilex
