#pragma once
// Reading UTF-8 one character at a time, strictly: overlong forms,
// surrogates and code points past U+10FFFF are no characters. What to do
// with bytes that are not UTF-8, or with a character the bytes at hand cut
// short, is the caller's: the decoder says which it found and how many
// bytes it takes.
#include <cstddef>
#include <string_view>

namespace orbilex {

struct Utf8Sequence {
  enum class Kind {
    Character,  // a whole character, of length bytes
    Broken,     // bytes of no character: the first length of them
    CutShort,   // the start of a character that the bytes end in the middle of: all length of them
  };
  Kind kind;
  char32_t character;  // of a Character; 0 otherwise
  // A Broken sequence is a byte that begins no character (length 1), a
  // lead byte and the continuation bytes that followed it before one that
  // does not continue it, or a whole sequence that stands for no character
  // (an overlong form, a surrogate, a code point past U+10FFFF).
  std::size_t length;
};

namespace utf8_detail {

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that the byte begins; 0 when it begins none.
constexpr std::size_t LengthOf(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace utf8_detail

// The sequence at the start of the bytes, which are not empty.
constexpr Utf8Sequence DecodeUtf8Sequence(std::string_view bytes) {
  using Kind = Utf8Sequence::Kind;
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t length = utf8_detail::LengthOf(byte(0));
  if (length == 0) return {Kind::Broken, 0, 1};
  if (length == 1) return {Kind::Character, byte(0), 1};
  char32_t character = byte(0) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Kind::CutShort, 0, i};
    if (!utf8_detail::IsContinuation(byte(i))) return {Kind::Broken, 0, i};
    character = (character << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
  const bool outside = character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF);
  if (overlong || outside) return {Kind::Broken, 0, length};
  return {Kind::Character, character, length};
}

}  // namespace orbilex
