// The CRC-32 of IEEE 802.3, whole and block by block.
#include "support/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orbilex {
namespace {

// The span points at the text's own bytes, so the text must live until Crc32 returns.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32Test, GivesTheCheckValueWholeAndInPieces) {
  constexpr std::string_view kCheck = "123456789";
  EXPECT_EQ(Crc32(Bytes(kCheck)), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("")), 0u);
  // The front part's CRC is the start value for the rest; cuts 0 and 9 leave one part empty.
  for (std::size_t cut = 0; cut <= kCheck.size(); ++cut)
    EXPECT_EQ(Crc32(Bytes(kCheck.substr(cut)), Crc32(Bytes(kCheck.substr(0, cut)))), 0xCBF43926u) << cut;
}

}  // namespace
}  // namespace orbilex
