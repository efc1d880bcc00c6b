#include <cstdio>
#include <map>

#include "exchange/exchange_text.h"
#include "exchange/vcard_format.h"

namespace orbilex {
namespace {

std::string Escaped(std::string_view utf8) {
  std::string text;
  for (char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') text += '\\';
    text += c;
  }
  return text;
}

// Writes the content line, folded so that no line passes 75 bytes: a line
// end and a space go before the byte that would pass it, never inside a
// character.
void AppendLine(std::string& out, const std::string& line) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) != 0x80) {
      std::size_t characterLength = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length + characterLength > 75) {
        out += "\r\n ";
        length = 1;
      }
    }
    out += line[i];
    ++length;
  }
  out += "\r\n";
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

class VcardWriter : public EntryWriter {
 public:
  using EntryWriter::EntryWriter;
  void Entry(Category category, RecordView entry) override {
    if (category != Category::Email) return;
    AppendLine(out_, "BEGIN:VCARD");
    AppendLine(out_, "VERSION:4.0");
    AppendLine(out_, "UID:" + UidOf(entry));
    AppendLine(out_, "FN:" + Escaped(ExportedUtf8(entry.Description())));
    AppendLine(out_, "EMAIL:" + Escaped(ExportedUtf8(entry.Address())));
    AppendLine(out_, "END:VCARD");
    if (HoldsTheBell(entry))
      Note(ExportedUtf8(entry.Address()) + ": the bell (code 7) is no character of a vCard: written as it is");
  }

 private:
  // A UUID (RFC 9562, version 8) made from the entry's two texts and how
  // many identical entries came before it.
  std::string UidOf(RecordView entry) {
    std::string key(entry.Address());
    key += '\0';
    key += entry.Description();
    const int twin = twins_[key]++;
    key += '\0';
    key += std::to_string(twin);
    std::uint64_t high = Fnv1a(key, 0xCBF29CE484222325ull), low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
    high = (high & ~0xF000ull) | 0x8000ull;                            // version 8
    low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);                // the RFC's variant
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32), static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF), static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
  }
  std::map<std::string, int> twins_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeVcardWriter(std::string& out) { return std::make_unique<VcardWriter>(out); }

}  // namespace orbilex
