#pragma once
// The CRC-32 of IEEE 802.3 (as zip and PNG use it), with which the small
// files of the recovery and the import's journal tell a whole file from a
// torn or foreign one.
#include <cstdint>
#include <span>

namespace orbilex {

// The CRC-32 of the bytes; given the CRC-32 of the bytes before them, that
// of all of them together, so that a long file is checked block by block.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t before = 0);

}  // namespace orbilex
