#pragma once
// A text file written from its start to its end. Its bytes are held in
// memory and handed to the file in blocks of 64 KiB, the rest at the close;
// yet what the file holds after a failure or a stop is what writing it
// through a buffer of 128 bytes would have left: the whole 128-byte units
// written so far, and nothing of the last, partial one.
//
// Unlike a record file, a text file does not write what it holds before a
// wait for a key: it is written in one go, with no wait in between.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

#include "support/dos_file.h"

namespace orbilex {

class TextFile {
 public:
  static constexpr std::size_t kUnitSize = 128;
  static constexpr std::size_t kBlockSize = 64 * 1024;  // a whole number of units

  TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // A file dropped without Close (the program stopping) gets the whole
  // units held, failures ignored; the rest is lost.
  ~TextFile();

  // Creates the file anew: an entry of that name in any spelling is
  // truncated and written over.
  Failure Create(std::string_view name);
  // Adds the bytes; a full block is written out on the way.
  Failure Write(std::string_view bytes) {
    // Nearly every write fits in the block.
    if (bytes.size() <= kBlockSize - held_) {
      std::copy(bytes.begin(), bytes.end(), block_->bytes + held_);
      held_ += bytes.size();
      return {};
    }
    return WriteFillingBlocks(bytes);
  }
  // Writes the rest, makes the file reach the disk and closes it. Nothing is
  // added at the end.
  Failure Close();

 private:
  // Blocks are copied to the page cache from a place aligned to a cache
  // line, where the copy runs fastest.
  struct alignas(64) Block {
    char bytes[kBlockSize];
  };

  Failure WriteFillingBlocks(std::string_view bytes);
  // Writes the first size bytes held, which start a block; after a failure
  // nothing stays held.
  Failure WriteHeld(std::size_t size);
  // After the block's write failed for lack of room: writes the block again
  // from its start, unit by unit, until a unit does not fit.
  void KeepTheUnitsThatFit(std::size_t size);

  DosFile file_;
  std::unique_ptr<Block> block_;
  std::size_t held_ = 0;      // bytes held, from the block's start on
  off_t blockStart_ = 0;      // where the block's bytes go in the file
};

}  // namespace orbilex
