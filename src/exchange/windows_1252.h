#pragma once
// The characters of Windows-1252 for the bytes 0x80 to 0x9F, where it
// differs from Latin-1: vCard 2.1 names it as a CHARSET, and browsers read
// a numeric character reference to one of these codes as the character of
// Windows-1252 (&#150; is an en dash).
#include <array>

namespace orbilex {

// The character of the byte, 0x80 to 0x9F; 0 for the five bytes that
// Windows-1252 leaves without one.
constexpr char32_t Windows1252Character(unsigned byte) {
  constexpr std::array<char32_t, 32> kHigh = {
      U'\u20AC', 0,         U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
      U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', 0,         U'\u017D', 0,
      0,         U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
      U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', 0,         U'\u017E', U'\u0178'};
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : 0;
}

}  // namespace orbilex
