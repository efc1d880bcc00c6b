#pragma once
// FNV-1a, 64 bits: a quick hash of bytes, no cryptographic one. The card
// UIDs of the vCard export are made of it, so its values never change.
#include <cstdint>
#include <string_view>

namespace orbilex {

inline constexpr std::uint64_t kFnv1aBasis = 0xCBF29CE484222325ull;

// The hash of the bytes, on from the hash given.
inline std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = kFnv1aBasis) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

}  // namespace orbilex
