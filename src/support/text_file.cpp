/*
 * Collects bytes in front of a DosFile; 300 bytes go out as 128, 128 and, at Close, 44.
 */
#include "support/text_file.h"

namespace orbilex {

FailureCode TextFile::Create(std::string_view name) {
  used_ = 0;
  return file_.Create(name);
}

FailureCode TextFile::Write(std::string_view bytes) {
  for (char c : bytes) {
    buffer_[used_++] = c;
    if (used_ == kBufferSize) {
      if (FailureCode code = Flush(); code != kNoFailure) return code;
    }
  }
  return kNoFailure;
}

FailureCode TextFile::Flush() {
  std::size_t size = used_;
  // Emptied before the write, so a block that failed is not sent again by Close.
  used_ = 0;
  return size == 0 ? kNoFailure : file_.Write(buffer_.data(), size);
}

FailureCode TextFile::Close() {
  FailureCode code = Flush();
  if (code == kNoFailure) code = file_.Sync();
  FailureCode closed = file_.Close();
  return code != kNoFailure ? code : closed;
}

}  // namespace orbilex
