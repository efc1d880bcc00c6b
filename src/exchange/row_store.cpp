#include "exchange/row_store.h"

namespace orbilex {
namespace {

constexpr std::size_t kHeldBytes = 1 << 20;
constexpr std::size_t kReadPiece = 65536;
enum Mark : char { kField = 'F', kRowEnd = 'E', kRowDropped = 'X' };

}  // namespace

RowStore::~RowStore() {
  if (file_ != nullptr) std::fclose(file_);
}

void RowStore::Put(const void* data, std::size_t size) {
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() < kHeldBytes) return;
  if (file_ == nullptr) file_ = std::tmpfile();
  // Without a temporary file the rows stay in memory.
  if (file_ == nullptr) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size()) buffer_.clear();
}

void RowStore::Field(std::u32string_view text, std::size_t length, bool holdsAnAddress) {
  const char mark = kField;
  const std::size_t held = text.size();
  Put(&mark, 1);
  Put(&holdsAnAddress, sizeof holdsAnAddress);
  Put(&length, sizeof length);
  Put(&held, sizeof held);
  Put(text.data(), held * sizeof(char32_t));
}

void RowStore::EndRow(long line, bool dropped) {
  const char mark = dropped ? kRowDropped : kRowEnd;
  Put(&mark, 1);
  Put(&line, sizeof line);
}

void RowStore::Clear() {
  buffer_.clear();
  readAt_ = 0;
  reading_ = false;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RowStore::StartReading() {
  reading_ = true;
  readAt_ = 0;
  if (file_ == nullptr) return;
  // What is still in memory goes after what is on the file.
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) return;
  buffer_.clear();
  std::rewind(file_);
}

bool RowStore::Get(void* data, std::size_t size) {
  auto* out = static_cast<char*>(data);
  while (size > 0) {
    if (readAt_ == buffer_.size()) {
      if (file_ == nullptr) return false;
      buffer_.resize(kReadPiece);
      buffer_.resize(std::fread(buffer_.data(), 1, kReadPiece, file_));
      readAt_ = 0;
      if (buffer_.empty()) return false;
    }
    const std::size_t taken = std::min(size, buffer_.size() - readAt_);
    buffer_.copy(out, taken, readAt_);
    readAt_ += taken;
    out += taken;
    size -= taken;
  }
  return true;
}

RowStore::Got RowStore::Next(StoredField& field, long& line) {
  if (!reading_) StartReading();
  char mark = 0;
  if (!Get(&mark, 1)) return Got::End;
  if (mark == kRowEnd || mark == kRowDropped) {
    if (!Get(&line, sizeof line)) return Got::End;
    return mark == kRowEnd ? Got::RowEnd : Got::RowDropped;
  }
  std::size_t held = 0;
  if (!Get(&field.holdsAnAddress, sizeof field.holdsAnAddress) || !Get(&field.length, sizeof field.length) ||
      !Get(&held, sizeof held))
    return Got::End;
  field.text.resize(held);
  if (!Get(field.text.data(), held * sizeof(char32_t))) return Got::End;
  return Got::Field;
}

}  // namespace orbilex
