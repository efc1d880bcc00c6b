#pragma once
// Reads a range of bytes from front to back, a block at a time, through a
// function that copies the bytes at an offset from wherever they lie (a
// file, a spool file, memory), handing them out a few at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace orbilex {

class BlockReader {
 public:
  // Copies up to size bytes at the offset into the buffer and says how
  // many: fewer only where the bytes end.
  using ReadAt = std::function<std::size_t(std::uint64_t at, std::uint8_t* into, std::size_t size)>;

  // The bytes from offset from up to offset to, read a block (that many
  // bytes) at a time.
  BlockReader(ReadAt read, std::uint64_t from, std::uint64_t to, std::size_t block = std::size_t{1} << 20);

  // The next up to size bytes (at most a block): fewer only at the end,
  // none past it.
  std::span<const std::uint8_t> Take(std::size_t size) {
    if (held_ - at_ < size) Refill();
    const std::size_t taken = size < held_ - at_ ? size : held_ - at_;
    const std::span<const std::uint8_t> bytes(block_.get() + at_, taken);
    at_ += taken;
    return bytes;
  }
  // Goes on from that offset, which is not before where the reader is.
  void SkipTo(std::uint64_t offset);

 private:
  // Moves the bytes not yet taken to the front and tops the block up.
  void Refill();

  ReadAt read_;
  std::uint64_t next_, end_;
  std::size_t block_size_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t at_ = 0, held_ = 0;
};

}  // namespace orbilex
