/*
 * Computes the checksum bit by bit, without a table.
 */
#include "support/crc32.h"

namespace orbilex {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    // The mask is all ones when the low bit is set, otherwise zero.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace orbilex
