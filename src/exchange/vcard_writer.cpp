#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "exchange/exchange_text.h"
#include "exchange/twin_count.h"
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

// No content line passes this many bytes; a longer one is folded.
constexpr std::size_t kLongest = 75;
constexpr std::string_view kLineEnd = "\r\n";

// Writes the content line, the name and then the value, folded so that no
// line passes kLongest bytes: a line end and a space go before the byte
// that would pass it, never inside a character.
void AppendFoldedLine(std::string& out, std::string_view name, std::string_view value) {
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
  out.append(line, from, std::string::npos).append(kLineEnd);
}

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A content line short enough to go unfolded: the name, the value and the
// line end.
char* PutLine(char* at, std::string_view name, std::string_view value) {
  return Put(Put(Put(at, name), value), kLineEnd);
}

class VcardWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    if (category != Category::Email) return;
    // The twin count's slot is fetched while the values are made ready.
    const std::uint64_t keyDigest = KeyDigest(entry);
    twins_.Expect(keyDigest);
    const std::string_view address = ExportedUtf8(entry.Address(), address_);
    const std::string_view name = Escaped(ExportedUtf8(entry.Description(), description_), nameRoom_);
    const std::string_view email = Escaped(address, emailRoom_);
    char uuid[kUuidLength];
    MakeUuid(keyDigest, uuid);
    AppendCard(std::string_view(uuid, kUuidLength), name, email);
    if (HoldsTheBell(entry))
      Note(std::string(address) + ": the bell (code 7) is no character of a vCard: written as it is");
  }

 private:
  // The card's lines, copied whole into room made for them at once where
  // no line needs folding, as nearly every card's.
  void AppendCard(std::string_view uuid, std::string_view name, std::string_view email) {
    static constexpr std::string_view kHead = "BEGIN:VCARD\r\nVERSION:4.0\r\n", kUid = "UID:urn:uuid:";
    static constexpr std::string_view kName = "FN:", kEmail = "EMAIL:", kEnd = "END:VCARD\r\n";
    if (kName.size() + name.size() > kLongest || kEmail.size() + email.size() > kLongest) {
      out_.append(kHead).append(kUid).append(uuid).append(kLineEnd);
      AppendFoldedLine(out_, kName, name);
      AppendFoldedLine(out_, kEmail, email);
      out_.append(kEnd);
      return;
    }
    const std::size_t start = out_.size();
    out_.resize(start + kHead.size() + kUid.size() + uuid.size() + kName.size() + name.size() + kEmail.size() +
                email.size() + 3 * kLineEnd.size() + kEnd.size());
    char* at = out_.data() + start;
    at = Put(at, kHead);
    at = PutLine(at, kUid, uuid);
    at = PutLine(at, kName, name);
    at = PutLine(at, kEmail, email);
    Put(at, kEnd);
  }

  // The key's hash tells twins apart and is carried on into the UUID.
  std::uint64_t KeyDigest(RecordView entry) {
    MakeUidKey(entry, key_);
    return Fnv1a(key_);
  }

  // The UUID of the entry whose key KeyDigest made last.
  void MakeUuid(std::uint64_t keyDigest, char* uuid) {
    const std::uint32_t twin = twins_.Next(key_, keyDigest);
    PutUuid(uuid, key_, keyDigest, twin);
  }

  // Room for the values of one card, kept from card to card.
  std::string key_, address_, description_, nameRoom_, emailRoom_;
  TwinCount twins_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeVcardWriter(std::string& out) { return std::make_unique<VcardWriter>(out); }

}  // namespace orbilex
