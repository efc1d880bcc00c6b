/*
 * Turns rows into tagged records in a spool file and parses them back in the order written. A
 * field is its mark, a flag, two sizes and its characters; a row end is its mark and line number.
 * Values go as raw memory, so Next must read the same types in the same order as Field and EndRow
 * put them.
 */
#include "exchange/row_store.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace orbilex {
namespace {

constexpr std::size_t kReadPiece = 65536;
enum Mark : char { kField = 'F', kRowEnd = 'E', kRowDropped = 'X' };

}  // namespace

void RowStore::Put(const void* data, std::size_t size) {
  if (file_ == nullptr) file_ = std::make_unique<SpoolFile>();
  file_->Append(std::span(static_cast<const std::uint8_t*>(data), size));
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

// The reader is built on the file, so it goes before the file is cut; a later Next makes a new
// one.
void RowStore::Clear() {
  reader_.reset();
  if (file_ != nullptr) file_->CutTo(0);
}

bool RowStore::Get(void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  if (!reader_) reader_.emplace(*file_, kReadPiece);
  for (auto* into = static_cast<std::uint8_t*>(data); size > 0;) {
    // A text may outgrow one piece: 20000 characters are 80000 bytes, taken as 65536 and then
    // 14464.
    const std::size_t piece = std::min(size, kReadPiece);
    const std::span<const std::uint8_t> bytes = reader_->Take(piece);
    if (bytes.size() != piece) return false;
    std::memcpy(into, bytes.data(), piece);
    into += piece;
    size -= piece;
  }
  return true;
}

RowStore::Got RowStore::Next(StoredField& field, long& line) {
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
  // held, not length, tells how many characters follow.
  field.text.resize(held);
  if (!Get(field.text.data(), held * sizeof(char32_t))) return Got::End;
  return Got::Field;
}

}  // namespace orbilex
