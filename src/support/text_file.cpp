#include "support/text_file.h"

#include <algorithm>
#include <cstring>

#include "support/platform_error.h"

namespace orbilex {

TextFile::TextFile() : block_(std::make_unique<Block>()) {}

TextFile::~TextFile() {
  if (held_ < kUnitSize) return;
  try {
    (void)WriteHeld(held_ - held_ % kUnitSize);
  } catch (...) {
    // A file system that ends the program at this call (a test's stop)
    // has nothing more to do here.
  }
}

Failure TextFile::Create(std::string_view name) {
  held_ = 0;
  blockStart_ = 0;
  return file_.Create(name);
}

Failure TextFile::WriteFillingBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_ == kBlockSize) {
      if (Failure failure = WriteHeld(held_)) return failure;
    }
    const std::size_t taken = std::min(bytes.size(), kBlockSize - held_);
    std::copy_n(bytes.begin(), taken, block_->bytes + held_);
    held_ += taken;
    bytes.remove_prefix(taken);
  }
  return {};
}

Failure TextFile::WriteHeld(std::size_t size) {
  Failure failure = file_.Write(block_->bytes, size);
  if (failure.code == kDiskFull) KeepTheUnitsThatFit(size);
  if (failure) {
    held_ = 0;
    return failure;
  }
  // Only whole blocks are written before the close and the drop, so what
  // stays held starts a block.
  held_ -= size;
  std::memmove(block_->bytes, block_->bytes + size, held_);
  blockStart_ += static_cast<off_t>(size);
  return {};
}

void TextFile::KeepTheUnitsThatFit(std::size_t size) {
  // A file system may have taken part of the block or none of it; written
  // again unit by unit from its start, the block leaves the file as writing
  // each unit when it filled would have. The block's failure stands.
  if (file_.Seek(blockStart_)) return;
  for (std::size_t at = 0; at < size; at += kUnitSize)
    if (file_.Write(block_->bytes + at, std::min(kUnitSize, size - at))) return;
}

Failure TextFile::Close() {
  Failure failure = held_ == 0 ? Failure{} : WriteHeld(held_);
  if (!failure) failure = file_.Sync();
  Failure closed = file_.Close();
  return failure ? failure : closed;
}

}  // namespace orbilex
