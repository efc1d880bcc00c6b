#pragma once
// How many times each text came before, for texts handed over one after
// another: the vCard writer's UIDs tell identical entries apart by it.
// The texts seen are kept once each, in blocks that never move, and found
// again through an open-addressed table of their digests; a digest that
// matches is confirmed by the text itself, so two texts are counted
// together only when they are the same.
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
  std::uint64_t Next(std::string_view text, std::uint64_t digest);

 private:
  struct Slot {
    std::uint64_t digest = 0;
    char* kept = nullptr;  // the text's record in a block; none for a free slot
  };
  std::size_t SlotOf(std::uint64_t digest) const;
  char* Keep(std::string_view text);
  void Grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused rest of the last block
  std::size_t freeSize_ = 0;
};

}  // namespace orbilex
