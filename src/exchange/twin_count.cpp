#include "exchange/twin_count.h"

#include <bit>
#include <cstring>

namespace orbilex {
namespace {

// A kept text is its count, its length and its bytes.
struct KeptHead {
  std::uint64_t count;
  std::uint64_t length;
};

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kFirstSlots = 1024;

std::string_view TextOf(const char* kept) {
  KeptHead head;
  std::memcpy(&head, kept, sizeof head);
  return std::string_view(kept + sizeof head, head.length);
}

}  // namespace

TwinCount::TwinCount() : slots_(kFirstSlots) {}
TwinCount::~TwinCount() = default;

// The digest's bits mixed, then its top bits: every bit of the digest
// moves the slot.
std::size_t TwinCount::SlotOf(std::uint64_t digest) const {
  const int bits = std::countr_zero(slots_.size());
  return static_cast<std::size_t>(((digest ^ (digest >> 29)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

std::uint64_t TwinCount::Next(std::string_view text, std::uint64_t digest) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(digest);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.kept == nullptr) {
      slot = {digest, Keep(text)};
      if (++used_ * 2 > slots_.size()) Grow();
      return 0;
    }
    if (slot.digest == digest && TextOf(slot.kept) == text) {
      KeptHead head;
      std::memcpy(&head, slot.kept, sizeof head);
      const std::uint64_t before = head.count++;
      std::memcpy(slot.kept, &head, sizeof head);
      return before;
    }
  }
}

char* TwinCount::Keep(std::string_view text) {
  const std::size_t size = (sizeof(KeptHead) + text.size() + 7) & ~std::size_t{7};
  if (size > freeSize_) {
    const std::size_t blockSize = size > kBlockSize ? size : kBlockSize;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    free_ = blocks_.back().get();
    freeSize_ = blockSize;
  }
  char* kept = free_;
  const KeptHead head{1, text.size()};
  std::memcpy(kept, &head, sizeof head);
  std::memcpy(kept + sizeof head, text.data(), text.size());
  free_ += size;
  freeSize_ -= size;
  return kept;
}

void TwinCount::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.kept == nullptr) continue;
    std::size_t at = SlotOf(slot.digest);
    while (slots_[at].kept != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace orbilex
