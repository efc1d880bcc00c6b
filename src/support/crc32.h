#pragma once
// The CRC-32 of IEEE 802.3 (as zip and PNG use it), with which the small
// files of the recovery tell a whole file from a torn or foreign one.
#include <cstdint>
#include <span>

namespace orbilex {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace orbilex
