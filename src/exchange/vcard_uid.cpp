#include "exchange/vcard_uid.h"

#include <cstdint>
#include <string_view>

namespace orbilex {
namespace {

// The digits of the value, lowercase, most significant first.
void AppendHex(std::string& out, std::uint64_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += "0123456789abcdef"[(value >> shift) & 0xF];
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

}  // namespace

std::string VcardUid(RecordView entry, int twin) {
  std::string key(entry.Address());
  key += '\0';
  key += entry.Description();
  key += '\0';
  key += std::to_string(twin);
  std::uint64_t high = Fnv1a(key, 0xCBF29CE484222325ull), low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
  high = (high & ~0xF000ull) | 0x8000ull;                // version 8
  low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);  // the RFC's variant
  std::string text = "urn:uuid:";
  AppendHex(text, high >> 32, 8);
  text += '-';
  AppendHex(text, (high >> 16) & 0xFFFF, 4);
  text += '-';
  AppendHex(text, high & 0xFFFF, 4);
  text += '-';
  AppendHex(text, low >> 48, 4);
  text += '-';
  AppendHex(text, low & 0xFFFFFFFFFFFFull, 12);
  return text;
}

}  // namespace orbilex
