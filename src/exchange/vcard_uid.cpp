#include "exchange/vcard_uid.h"

namespace orbilex {
namespace {

// The digits of the value, lowercase, most significant first.
char* PutHex(char* at, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) at[i] = "0123456789abcdef"[value & 0xF];
  return at + digits;
}

}  // namespace

void MakeUidKey(RecordView entry, std::string& key) {
  key.assign(entry.Address());
  key += '\0';
  key += entry.Description();
}

void PutUuid(char* at, std::string& key, std::uint64_t keyHash, std::uint32_t twin) {
  const std::size_t keyLength = key.size();
  key += '\0';
  key += std::to_string(twin);
  // The hash of the key carried on over the count: the first half.
  std::uint64_t high = Fnv1a(std::string_view(key).substr(keyLength), keyHash);
  std::uint64_t low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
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

std::string VcardUid(RecordView entry, int twin) {
  std::string key;
  MakeUidKey(entry, key);
  std::string text = "urn:uuid:";
  text.resize(text.size() + kUuidLength);
  PutUuid(text.data() + text.size() - kUuidLength, key, Fnv1a(key), static_cast<std::uint32_t>(twin));
  return text;
}

}  // namespace orbilex
