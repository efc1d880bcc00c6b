#pragma once
// A 64-bit digest of a few hundred bytes, for telling at a glance which of
// many short texts may be equal: equal bytes give equal digests, unequal
// ones equal digests about once in 2^64. It is no proof of equality (the
// caller compares the bytes themselves where digests match), and no
// cryptographic hash; its key, drawn at random for each run, keeps an input
// from being made of texts whose digests are chosen to collide.
#include <cstdint>
#include <span>

namespace orbilex {

class KeyedDigest {
 public:
  // A key drawn from the system's random source.
  KeyedDigest();
  explicit KeyedDigest(std::uint64_t key);

  std::uint64_t Of(std::span<const std::uint8_t> bytes) const;

 private:
  std::uint64_t key_[3];
};

}  // namespace orbilex
