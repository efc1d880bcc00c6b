#pragma once
// How many times each text came before, for texts handed over one after
// another: the vCard writer's UIDs tell identical entries apart by it.
// The texts seen are kept once each, with their counts, in blocks that
// never move, and found again through an open-addressed table of a part
// of their digests; a part that matches is confirmed by the text itself,
// so two texts are counted together only when they are the same. Counts,
// lengths and the number of texts are of 32 bits, far more than a data
// file of 142-byte records can hold.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orbilex {

class TwinCount {
 public:
  TwinCount();
  TwinCount(const TwinCount&) = delete;
  TwinCount& operator=(const TwinCount&) = delete;
  ~TwinCount();

  // How many earlier calls had the same text; this one is counted too.
  // The digest is the caller's hash of the text: the same text must always
  // come with the same digest.
  std::uint32_t Next(std::string_view text, std::uint64_t digest);
  // Fetches the table's place for the digest into the cache, for a call
  // of Next with it soon after.
  void Expect(std::uint64_t digest) const { __builtin_prefetch(&slots_[SlotOf(TagOf(digest))]); }

 private:
  // A slot holds the top half of the text's mixed digest, which also
  // chooses the slot, and the number of the kept text plus one (0: free).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t kept = 0;
  };
  static std::uint32_t TagOf(std::uint64_t digest) {
    // Every bit of the digest moves the tag.
    return static_cast<std::uint32_t>(((digest ^ (digest >> 29)) * 0xBF58476D1CE4E5B9ull) >> 32);
  }
  std::size_t SlotOf(std::uint32_t tag) const { return (tag * 0x9E3779B1u) >> (32 - slotBits_); }
  void Keep(std::string_view text);
  void Grow();

  std::vector<Slot> slots_;
  int slotBits_;
  // Where each text is kept: its count, its length and its bytes.
  std::vector<char*> kept_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused rest of the last block
  std::size_t freeSize_ = 0;
};

}  // namespace orbilex
