#include "exchange/look_alike.h"

#include <iconv.h>

#include <array>
#include <string_view>
#include <utility>

#include "exchange/exchange_text.h"

namespace orbilex {
namespace {

// Where this table and the C library differ, the table is right for the
// screen: the library gives "--" for the em dash and "o" for the bullet,
// and nothing for what code page 437 has only as a control.
constexpr std::array<std::pair<char32_t, std::u32string_view>, 12> kLookAlikes = {{
    // Dashes, quotes and the ellipsis.
    {U'\u2013', U"-"}, {U'\u2014', U"-"}, {U'\u2018', U"'"}, {U'\u2019', U"'"},
    {U'\u201C', U"\""}, {U'\u201D', U"\""}, {U'\u2026', U"..."},
    // What code page 437 has only as codes the screen acts on (the bell,
    // the carriage return, the line end) has another picture, or a space.
    {U'\u2022', U"\u2219"}, {U'\u266A', U"\u266B"}, {U'\u25D9', U"\u25CB"}, {U'\n', U" "}, {U'\r', U" "},
}};

// What glibc's transliteration into code page 437 gives, in the C locale
// the program runs in; it writes "?" for a character it has nothing for.
std::optional<std::string> Transliterated(char32_t character) {
  static const iconv_t converter = iconv_open("IBM437//TRANSLIT", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = Utf8Of({&character, 1});
  char out[16];
  char* inAt = in.data();
  std::size_t inLeft = in.size();
  char* outAt = out;
  std::size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  const std::size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  const std::string bytes(out, outAt);
  if (bytes.empty() || bytes.find('?') != std::string::npos) return std::nullopt;
  for (char byte : bytes)
    if (static_cast<unsigned char>(byte) < 32 || byte == 127) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> LookAlike(char32_t character) {
  for (const auto& [original, lookAlike] : kLookAlikes) {
    if (original != character) continue;
    std::string stored;
    for (char32_t c : lookAlike) stored += static_cast<char>(*ByteOfCharacter(c));
    return stored;
  }
  return Transliterated(character);
}

}  // namespace orbilex
