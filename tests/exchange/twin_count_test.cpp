// Texts are counted apart exactly: a count goes up only for the very same
// text, whatever the digests say, and none is lost as the table grows.
#include "exchange/twin_count.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orbilex {
namespace {

TEST(TwinCountTest, CountsEachTextApartEvenWhereTheirDigestsMatch) {
  struct Case {
    std::string text;
    std::uint64_t digest;
    std::uint32_t before;
  };
  const Case cases[] = {
      {"a", 1, 0},
      {"a", 1, 1},
      {"b", 1, 0},  // the same digest, another text
      {std::string("a\0", 2), 1, 0},
      {"", 1, 0},
      {"b", 1, 1},
      {"a", 1, 2},
      {"", 1, 1},
      {"c", 2, 0},
  };
  TwinCount twins;
  for (const Case& c : cases) EXPECT_EQ(twins.Next(c.text, c.digest), c.before) << c.text;
}

TEST(TwinCountTest, KeepsEveryCountAsTheTableGrows) {
  TwinCount twins;
  std::map<std::string, std::uint32_t> counts;
  // Many texts, some of them long, some digests shared, each text seen a
  // few times in turns.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 20000; ++i) {
      std::string text = "text " + std::to_string(i);
      if (i % 1000 == 0) text += std::string(300000, 'x');  // more than a block
      const std::uint64_t digest = static_cast<std::uint64_t>(i % 7000) * 0x9E3779B97F4A7C15ull;
      ASSERT_EQ(twins.Next(text, digest), counts[text]++) << i;
    }
}

}  // namespace
}  // namespace orbilex
