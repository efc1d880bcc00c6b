#include "support/text_file.h"

#include <algorithm>
#include <cstring>

#include "support/platform_error.h"

namespace orbilex {

TextFile::TextFile() : block_(std::make_unique<Block>()) {}

TextFile::~TextFile() {
  if (held_ < kUnitSize) return;
  try {
    WriteHeld(held_ - held_ % kUnitSize);
  } catch (...) {
    // A file system that ends the program at this call (a test's stop)
    // has nothing more to do here.
  }
}

FailureCode TextFile::Create(std::string_view name) {
  held_ = 0;
  blockStart_ = 0;
  return file_.Create(name);
}

FailureCode TextFile::WriteFillingBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_ == kBlockSize) {
      if (FailureCode code = WriteHeld(held_); code != kNoFailure) return code;
    }
    const std::size_t taken = std::min(bytes.size(), kBlockSize - held_);
    std::copy_n(bytes.begin(), taken, block_->bytes + held_);
    held_ += taken;
    bytes.remove_prefix(taken);
  }
  return kNoFailure;
}

FailureCode TextFile::WriteHeld(std::size_t size) {
  FailureCode code = file_.Write(block_->bytes, size);
  if (code == kDiskFull) KeepTheUnitsThatFit(size);
  if (code != kNoFailure) {
    held_ = 0;
    return code;
  }
  // Only whole blocks are written before the close and the drop, so what
  // stays held starts a block.
  held_ -= size;
  std::memmove(block_->bytes, block_->bytes + size, held_);
  blockStart_ += static_cast<off_t>(size);
  return kNoFailure;
}

void TextFile::KeepTheUnitsThatFit(std::size_t size) {
  // A file system may have taken part of the block or none of it; written
  // again unit by unit from its start, the block leaves the file as writing
  // each unit when it filled would have. The block's failure stands.
  if (file_.Seek(blockStart_) != kNoFailure) return;
  for (std::size_t at = 0; at < size; at += kUnitSize)
    if (file_.Write(block_->bytes + at, std::min(kUnitSize, size - at)) != kNoFailure) return;
}

FailureCode TextFile::Close() {
  FailureCode code = held_ == 0 ? kNoFailure : WriteHeld(held_);
  if (code == kNoFailure) code = file_.Sync();
  FailureCode closed = file_.Close();
  return code != kNoFailure ? code : closed;
}

}  // namespace orbilex
