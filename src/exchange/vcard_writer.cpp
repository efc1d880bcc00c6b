#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "exchange/exchange_text.h"
#include "exchange/vcard_format.h"
#include "exchange/vcard_uid.h"

namespace orbilex {
namespace {

// The value with its backslashes, commas and semicolons escaped; most
// values have none, and go as they are.
bool Special(char c) { return c == '\\' || c == ',' || c == ';'; }

std::string_view Escaped(std::string_view utf8, std::string& room) {
  if (std::none_of(utf8.begin(), utf8.end(), Special)) return utf8;
  room.clear();
  for (char c : utf8) {
    if (Special(c)) room += '\\';
    room += c;
  }
  return room;
}

// Writes the content line, the name and then the value, folded so that no
// line passes 75 bytes: a line end and a space go before the byte that
// would pass it, never inside a character.
void AppendLine(std::string& out, std::string_view name, std::string_view value = {}) {
  constexpr std::size_t kLongest = 75;
  if (name.size() + value.size() <= kLongest) {
    out.append(name).append(value).append("\r\n");
    return;
  }
  std::string line(name);
  line.append(value);
  std::size_t length = 0, from = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t characterLength = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length + characterLength > kLongest) {
        out.append(line, from, i - from).append("\r\n ");
        from = i;
        length = 1;
      }
    }
    ++length;
  }
  out.append(line, from, std::string::npos).append("\r\n");
}

class VcardWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    if (category != Category::Email) return;
    address_.clear();
    description_.clear();
    AppendExportedUtf8(address_, entry.Address());
    AppendExportedUtf8(description_, entry.Description());
    const std::string& address = address_;
    const std::string& description = description_;
    AppendLine(out_, "BEGIN:VCARD");
    AppendLine(out_, "VERSION:4.0");
    AppendLine(out_, "UID:", UidOf(entry));
    AppendLine(out_, "FN:", Escaped(description, room_));
    AppendLine(out_, "EMAIL:", Escaped(address, room_));
    AppendLine(out_, "END:VCARD");
    if (HoldsTheBell(entry)) Note(address + ": the bell (code 7) is no character of a vCard: written as it is");
  }

 private:
  // The stable UID (exchange/vcard_uid), counting the twins met so far.
  std::string UidOf(RecordView entry) {
    std::string key(entry.Address());
    key += '\0';
    key += entry.Description();
    return VcardUid(entry, twins_[key]++);
  }
  // Room for the values of one card, kept from card to card.
  std::string address_, description_, room_;
  std::unordered_map<std::string, int> twins_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeVcardWriter(std::string& out) { return std::make_unique<VcardWriter>(out); }

}  // namespace orbilex
