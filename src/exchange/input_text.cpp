#include "exchange/input_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/utf8.h"

namespace orbilex {
namespace {

// The bytes read from the source at a time.
constexpr std::size_t kPiece = 65536;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The LF bytes of the bytes, eight at a time.
std::size_t LineEnds(std::string_view bytes) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full, kLineEnds = 0x0A0A0A0A0A0A0A0Aull;
  std::size_t count = 0, at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes.data() + at, 8);
    const std::uint64_t x = eight ^ kLineEnds;  // a zero byte for each LF
    // The high bit of each zero byte, as 1 in its byte, summed by the
    // multiplication into the top byte.
    const std::uint64_t zeros = ~(((x & kLows) + kLows) | x | kLows) >> 7;
    count += static_cast<std::size_t>((zeros * 0x0101010101010101ull) >> 56);
  }
  for (; at < bytes.size(); ++at) count += bytes[at] == '\n';
  return count;
}

}  // namespace

InputText::InputText(ByteSource& source) : source_(source) { chars_.resize(kPiece + kLookahead + 8); }

void InputText::CountPlace(std::string_view decoded) {
  const std::size_t lines = LineEnds(decoded);
  std::size_t from = 0;
  if (lines > 0) {
    line_ += static_cast<long>(lines);
    column_ = 1;
    from = decoded.rfind('\n') + 1;
  }
  for (std::size_t i = from; i < decoded.size(); ++i)
    if ((static_cast<unsigned char>(decoded[i]) & 0xC0) != 0x80) ++column_;
}

void InputText::DecodeBytes(bool inputEnded) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.data());
  const std::size_t count = bytes_.size();
  const std::size_t start = bytesAt_;
  std::size_t at = start;
  char32_t* out = chars_.data();
  std::size_t size = size_;
  bool bad = false;
  while (at < count) {
    if (bytes[at] < 0x80) {
      // A run of ASCII, told eight bytes at a time, goes at once.
      std::size_t run = at + 1;
      while (run + 8 <= count) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + run, 8);
        if ((eight & 0x8080808080808080ull) != 0) break;
        run += 8;
      }
      while (run < count && bytes[run] < 0x80) ++run;
      for (std::size_t i = at; i < run; ++i) out[size + (i - at)] = bytes[i];
      size += run - at;
      at = run;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8Sequence(std::string_view(bytes_).substr(at));
    if (sequence.kind == Utf8Sequence::Kind::Character) {
      out[size++] = sequence.character;
      at += sequence.length;
      continue;
    }
    if (sequence.kind == Utf8Sequence::Kind::CutShort && !inputEnded) break;  // the rest comes with the next piece
    bad = true;
    break;
  }
  // The place of what is decoded, and of a byte that is not UTF-8 after it.
  CountPlace(std::string_view(bytes_).substr(start, at - start));
  if (bad) {
    badByte_ = FormatError{line_, column_, "a byte that is not UTF-8"};
    ended_ = true;
  }
  size_ = size;
  bytesAt_ = at;
}

void InputText::Refill(std::size_t count) {
  if (at_ > 0) {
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

void TextPlace::Past(std::u32string_view run) {
  const std::size_t lastLine = run.rfind(U'\n');
  if (lastLine == std::u32string_view::npos) {
    column += static_cast<long>(run.size());
    return;
  }
  line += static_cast<long>(std::count(run.begin(), run.end(), U'\n'));
  column = static_cast<long>(run.size() - lastLine);
}

}  // namespace orbilex
