#pragma once
// The letter case of ASCII: A to Z and a to z, nothing else. File names,
// format keywords, scheme names and typed menu letters are matched in any
// letter case this way; every other character, the accented letters of
// code page 437 among them, is its own and only match.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbilex {

template <typename Char>
constexpr Char AsciiLower(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
constexpr Char AsciiUpper(Char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

// The value of a hexadecimal digit, 0 to 9 or A to F in either letter
// case; -1 for any other character.
template <typename Char>
constexpr int HexDigitValue(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  const Char lower = AsciiLower(c);
  if (lower >= 'a' && lower <= 'f') return static_cast<int>(lower - 'a' + 10);
  return -1;
}

inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

inline std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

namespace ascii_case_detail {

// The start may be of a narrower character type than the text (an ASCII
// prefix sought in wide text); its characters are compared as the text's.
template <typename Char, typename StartChar>
constexpr bool StartsIgnoringCase(std::basic_string_view<Char> text, std::basic_string_view<StartChar> start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if (AsciiLower(text[i]) != static_cast<Char>(AsciiLower(start[i]))) return false;
  return true;
}

}  // namespace ascii_case_detail

// True when the text begins with the start, letters of either case alike.
constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
  return ascii_case_detail::StartsIgnoringCase(text, start);
}
constexpr bool StartsWithIgnoringAsciiCase(std::u32string_view text, std::u32string_view start) {
  return ascii_case_detail::StartsIgnoringCase(text, start);
}
constexpr bool StartsWithIgnoringAsciiCase(std::u32string_view text, std::string_view start) {
  return ascii_case_detail::StartsIgnoringCase(text, start);
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}
constexpr bool EqualIgnoringAsciiCase(std::u32string_view a, std::u32string_view b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

}  // namespace orbilex
