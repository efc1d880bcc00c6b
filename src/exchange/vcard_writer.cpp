#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "exchange/exchange_text.h"
#include "exchange/twin_count.h"
#include "exchange/vcard_format.h"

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
  out.append(line, from, std::string::npos).append("\r\n");
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;

// The UID's 36 characters: a UUID (RFC 9562, version 8) made from the
// entry's two texts and how many identical entries came before it.
constexpr std::size_t kUuidLength = 36;

// The digits of the value, lowercase, most significant first.
char* PutHex(char* at, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) at[i] = "0123456789abcdef"[value & 0xF];
  return at + digits;
}

// The UUID of the hash's two halves, in its 36 characters.
void PutUuid(char* at, std::uint64_t high, std::uint64_t low) {
  high = (high & ~0xF000ull) | 0x8000ull;                // version 8
  low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);  // the RFC's variant
  at = PutHex(at, high >> 32, 8);
  *at++ = '-';
  at = PutHex(at, (high >> 16) & 0xFFFF, 4);
  *at++ = '-';
  at = PutHex(at, high & 0xFFFF, 4);
  *at++ = '-';
  at = PutHex(at, low >> 48, 4);
  *at++ = '-';
  PutHex(at, low & 0xFFFFFFFFFFFFull, 12);
}

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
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
    static constexpr std::string_view kHead = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:";
    static constexpr std::string_view kName = "\r\nFN:", kEmail = "\r\nEMAIL:", kEnd = "\r\nEND:VCARD\r\n";
    if (3 + name.size() > kLongest || 6 + email.size() > kLongest) {
      out_.append(kHead).append(uuid).append("\r\n");
      AppendFoldedLine(out_, "FN:", name);
      AppendFoldedLine(out_, "EMAIL:", email);
      out_.append("END:VCARD\r\n");
      return;
    }
    const std::size_t start = out_.size();
    out_.resize(start + kHead.size() + uuid.size() + kName.size() + name.size() + kEmail.size() + email.size() +
                kEnd.size());
    char* at = out_.data() + start;
    at = Put(at, kHead);
    at = Put(at, uuid);
    at = Put(at, kName);
    at = Put(at, name);
    at = Put(at, kEmail);
    at = Put(at, email);
    Put(at, kEnd);
  }

  // The UUID's first half is the FNV-1a hash of the stored address, a zero
  // byte, the stored description, another zero byte and the decimal count
  // of the identical entries before; its second half the same hash of the
  // same bytes, seeded from the first. The hash of the first three parts,
  // the key, tells twins apart and is carried on for the first half.
  std::uint64_t KeyDigest(RecordView entry) {
    const std::string_view address = entry.Address(), description = entry.Description();
    key_.resize(address.size() + 1 + description.size());
    char* at = Put(key_.data(), address);
    *at++ = '\0';
    Put(at, description);
    return Fnv1a(key_, kFnvBasis);
  }

  // The UUID of the entry whose key KeyDigest made last.
  void MakeUuid(std::uint64_t keyDigest, char* uuid) {
    const std::size_t keyLength = key_.size();
    const std::uint32_t twin = twins_.Next(key_, keyDigest);
    key_ += '\0';
    key_ += std::to_string(twin);
    const std::uint64_t high = Fnv1a(std::string_view(key_).substr(keyLength), keyDigest);
    const std::uint64_t low = Fnv1a(key_, high ^ 0x9E3779B97F4A7C15ull);
    PutUuid(uuid, high, low);
  }

  // Room for the values of one card, kept from card to card.
  std::string key_, address_, description_, nameRoom_, emailRoom_;
  TwinCount twins_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeVcardWriter(std::string& out) { return std::make_unique<VcardWriter>(out); }

}  // namespace orbilex
