// The digest of short texts: equal bytes give equal digests under one key,
// and each of the small changes an input may make between two entries
// gives another digest; under another key the digests are others.
#include "support/keyed_digest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orbilex {
namespace {

std::uint64_t DigestOf(const KeyedDigest& digest, const std::string& text) {
  return digest.Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A record's size and a few about it, with every length of tail.
const std::string kBase = std::string("\x13") + "www.example.org/abc" + std::string(122, '\0') + "\x02";

TEST(KeyedDigestTest, EqualBytesGiveEqualDigestsUnderOneKey) {
  const KeyedDigest digest(42);
  for (std::size_t length : {0, 1, 7, 8, 15, 16, 17, 142, 143}) {
    const std::string text = kBase.substr(0, length);
    EXPECT_EQ(DigestOf(digest, text), DigestOf(digest, std::string(text))) << length;
    EXPECT_EQ(DigestOf(digest, text), DigestOf(KeyedDigest(42), text)) << length;
  }
}

TEST(KeyedDigestTest, EverySmallChangeGivesAnotherDigest) {
  const KeyedDigest digest(7);
  std::vector<std::string> texts = {kBase};
  for (std::size_t at = 0; at < kBase.size(); ++at)
    for (int bit : {0, 7}) {
      std::string changed = kBase;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      texts.push_back(changed);
    }
  for (std::size_t length = 0; length < kBase.size(); ++length) texts.push_back(kBase.substr(0, length));
  texts.push_back(kBase + '\0');  // a zero more is no zero-fill
  std::set<std::uint64_t> digests;
  for (const std::string& text : texts) digests.insert(DigestOf(digest, text));
  EXPECT_EQ(digests.size(), texts.size());
}

TEST(KeyedDigestTest, AnotherKeyGivesOtherDigests) {
  const KeyedDigest one(1), two(2), drawn, drawnAgain;
  for (std::size_t length : {0, 9, 143}) {
    const std::string text = kBase.substr(0, length);
    EXPECT_NE(DigestOf(one, text), DigestOf(two, text)) << length;
    EXPECT_NE(DigestOf(drawn, text), DigestOf(drawnAgain, text)) << length;
  }
}

}  // namespace
}  // namespace orbilex
