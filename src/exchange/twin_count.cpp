/*
 * Counts repeats with a hash table whose slots point to texts packed in blocks. Next probes from
 * the slot its tag chooses until it meets the same text or a free slot, where Keep stores the text
 * with a count of 1. Grow doubles a table more than half full.
 */
#include "exchange/twin_count.h"

#include <cstring>

namespace orbilex {
namespace {

struct KeptHead {
  std::uint32_t count;
  std::uint32_t length;
};

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr int kFirstSlotBits = 10;

// Heads are packed right after texts of any length and may be unaligned, so they are copied.
KeptHead HeadOf(const char* kept) {
  KeptHead head;
  std::memcpy(&head, kept, sizeof head);
  return head;
}

}  // namespace

TwinCount::TwinCount() : slots_(std::size_t{1} << kFirstSlotBits), slotBits_(kFirstSlotBits) {}
TwinCount::~TwinCount() = default;

std::uint32_t TwinCount::Next(std::string_view text, std::uint64_t digest) {
  const std::uint32_t tag = TagOf(digest);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(tag);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.kept == 0) {
      Keep(text);
      slot = {tag, static_cast<std::uint32_t>(kept_.size())};
      // Without free slots a probe might never end: the 513th text turns 1024 slots into 2048.
      // Growing invalidates slot.
      if (kept_.size() * 2 > slots_.size()) Grow();
      return 0;
    }
    if (slot.tag != tag) continue;
    char* kept = kept_[slot.kept - 1];
    KeptHead head = HeadOf(kept);
    if (std::string_view(kept + sizeof head, head.length) != text) continue;
    // A text's third call finds 2, returns it and leaves 3.
    const std::uint32_t before = head.count++;
    std::memcpy(kept, &head, sizeof head);
    return before;
  }
}

void TwinCount::Keep(std::string_view text) {
  const std::size_t size = sizeof(KeptHead) + text.size();
  if (size > freeSize_) {
    const std::size_t blockSize = size > kBlockSize ? size : kBlockSize;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    free_ = blocks_.back().get();
    freeSize_ = blockSize;
  }
  const KeptHead head{1, static_cast<std::uint32_t>(text.size())};
  std::memcpy(free_, &head, sizeof head);
  std::memcpy(free_ + sizeof head, text.data(), text.size());
  kept_.push_back(free_);
  free_ += size;
  freeSize_ -= size;
}

void TwinCount::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // SlotOf depends on slotBits_, so this comes before any slot is placed again.
  ++slotBits_;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.kept == 0) continue;
    std::size_t at = SlotOf(slot.tag);
    while (slots_[at].kept != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace orbilex
