#include "exchange/input_text.h"

#include <algorithm>

#include "support/utf8.h"

namespace orbilex {
namespace {

// The bytes read from the source at a time.
constexpr std::size_t kPiece = 65536;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

InputText::InputText(ByteSource& source) : source_(source) { chars_.resize(kPiece + kLookahead + 8); }

void InputText::CountPlace(std::u32string_view dropped) {
  const auto lines = std::count(dropped.begin(), dropped.end(), U'\n');
  if (lines == 0) {
    column_ += static_cast<long>(dropped.size());
    return;
  }
  line_ += static_cast<long>(lines);
  column_ = static_cast<long>(dropped.size() - dropped.rfind(U'\n'));
}

void InputText::DecodeBytes(bool inputEnded) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.data());
  const std::size_t count = bytes_.size();
  std::size_t at = bytesAt_;
  char32_t* out = chars_.data();
  std::size_t size = size_;
  while (at < count) {
    if (bytes[at] < 0x80) {
      out[size++] = bytes[at++];
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8Sequence(std::string_view(bytes_).substr(at));
    if (sequence.kind == Utf8Sequence::Kind::Character) {
      out[size++] = sequence.character;
      at += sequence.length;
      continue;
    }
    if (sequence.kind == Utf8Sequence::Kind::CutShort && !inputEnded) break;  // the rest comes with the next piece
    // The place of the byte: the lines and columns of what comes before it.
    const long line = line_, column = column_;
    CountPlace({out, size});
    badByte_ = FormatError{line_, column_, "a byte that is not UTF-8"};
    line_ = line;
    column_ = column;
    ended_ = true;
    break;
  }
  size_ = size;
  bytesAt_ = at;
}

void InputText::Refill(std::size_t count) {
  if (at_ > 0) {
    CountPlace({chars_.data(), at_});
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(at_), chars_.begin() + static_cast<std::ptrdiff_t>(size_),
              chars_.begin());
    size_ -= at_;
    at_ = 0;
  }
  while (size_ < count && !ended_) {
    // The bytes of a character cut short by the last piece stay in front.
    bytes_.erase(0, bytesAt_);
    bytesAt_ = 0;
    const std::size_t kept = bytes_.size();
    bytes_.resize(kept + kPiece);
    const std::size_t got = source_.Read(bytes_.data() + kept, kPiece);
    bytes_.resize(kept + got);
    if (!started_) {
      // The byte order mark needs its three bytes, whatever the pieces.
      if (bytes_.size() < kByteOrderMark.size() && got > 0 &&
          kByteOrderMark.starts_with(bytes_))
        continue;
      started_ = true;
      if (bytes_.starts_with(kByteOrderMark)) {
        bytesAt_ = kByteOrderMark.size();
        column_ = 2;  // a place of a byte counts the mark as one
      }
    }
    DecodeBytes(got == 0);
    if (got == 0) ended_ = true;
  }
}

void InputText::CheckRest() {
  while (!ended_) {
    at_ = size_;
    Refill(1);
  }
}

}  // namespace orbilex
