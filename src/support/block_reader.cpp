/*
 * Keeps one block as a window on the range: next_ is the offset just after the held bytes, so the
 * untaken ones begin at next_ - (held_ - at_).
 */
#include "support/block_reader.h"

#include <algorithm>
#include <cstring>

namespace orbilex {

BlockReader::BlockReader(ReadAt read, std::uint64_t from, std::uint64_t to, std::size_t block)
    : read_(std::move(read)),
      next_(from),
      end_(to),
      block_size_(block),
      block_(std::make_unique<std::uint8_t[]>(block)) {}

void BlockReader::SkipTo(std::uint64_t offset) {
  const std::uint64_t at = next_ - (held_ - at_);
  // With next_ 100, held_ 40 and at_ 10 the reader stands at 70: a skip to 90 moves at_ to 30, one
  // to 101 empties the block.
  if (offset - at <= held_ - at_) {
    at_ += static_cast<std::size_t>(offset - at);
    return;
  }
  at_ = held_ = 0;
  next_ = offset;
}

void BlockReader::Refill() {
  // The old and new places may overlap, which memcpy does not allow.
  std::memmove(block_.get(), block_.get() + at_, held_ - at_);
  held_ -= at_;
  at_ = 0;
  while (held_ < block_size_ && next_ < end_) {
    const std::size_t wanted = std::min<std::uint64_t>(block_size_ - held_, end_ - next_);
    const std::size_t got = read_(next_, block_.get() + held_, wanted);
    next_ += got;
    held_ += got;
    if (got < wanted) end_ = next_;  // the bytes end sooner than they did
  }
}

}  // namespace orbilex
