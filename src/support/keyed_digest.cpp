#include "support/keyed_digest.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

namespace orbilex {
namespace {

__extension__ using Wide = unsigned __int128;

// Both halves of the 128-bit product folded into one word: every bit of
// either factor moves many bits of the result.
std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t WordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The up to 7 bytes of a tail as one word, zero-filled.
std::uint64_t TailWord(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, size);
  return word;
}

// Spreads a seed into well-mixed words (splitmix64).
std::uint64_t NextKey(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t RandomSeed() {
  std::uint64_t seed = 0;
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
  // No random source yet (early at boot): the clock still varies the key.
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         reinterpret_cast<std::uintptr_t>(&seed);
}

}  // namespace

KeyedDigest::KeyedDigest() : KeyedDigest(RandomSeed()) {}

KeyedDigest::KeyedDigest(std::uint64_t key) {
  std::uint64_t state = key;
  for (std::uint64_t& word : key_) word = NextKey(state) | 1;
}

std::uint64_t KeyedDigest::Of(std::span<const std::uint8_t> bytes) const {
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t digest = key_[0] ^ bytes.size(), other = key_[2] ^ bytes.size();
  // Two chains of products side by side, each waiting only for its own.
  for (; left >= 32; at += 32, left -= 32) {
    digest = Fold(WordAt(at) ^ key_[1], WordAt(at + 8) ^ digest);
    other = Fold(WordAt(at + 16) ^ key_[0], WordAt(at + 24) ^ other);
  }
  digest = Fold(digest ^ key_[2], other ^ key_[1]);
  for (; left >= 16; at += 16, left -= 16) digest = Fold(WordAt(at) ^ key_[1], WordAt(at + 8) ^ digest);
  std::uint64_t a = 0, b = 0;
  if (left >= 8) {
    a = WordAt(at);
    b = TailWord(at + 8, left - 8);
  } else {
    a = TailWord(at, left);
  }
  digest = Fold(a ^ key_[1], b ^ digest);
  return Fold(digest ^ key_[2], key_[0] ^ bytes.size());
}

}  // namespace orbilex
