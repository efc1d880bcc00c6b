#include "support/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace orbilex {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t before) {
  // zlib's, which takes its length as an unsigned int: a longer span goes
  // in pieces.
  uLong crc = before;
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    crc = ::crc32(crc, bytes.data(), static_cast<uInt>(piece));
    bytes = bytes.subspan(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace orbilex
