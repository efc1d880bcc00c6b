#include "support/text_file.h"

namespace orbilex {

Failure TextFile::Create(std::string_view name) {
  used_ = 0;
  return file_.Create(name);
}

Failure TextFile::Write(std::string_view bytes) {
  for (char c : bytes) {
    buffer_[used_++] = c;
    if (used_ == kBufferSize) {
      if (Failure failure = Flush()) return failure;
    }
  }
  return {};
}

Failure TextFile::Flush() {
  std::size_t size = used_;
  used_ = 0;
  return size == 0 ? Failure{} : file_.Write(buffer_.data(), size);
}

Failure TextFile::Close() {
  Failure failure = Flush();
  if (!failure) failure = file_.Sync();
  Failure closed = file_.Close();
  return failure ? failure : closed;
}

}  // namespace orbilex
