#include "exchange/exchange_text.h"

#include <cstdio>

#include "support/cp437_glyphs.h"
#include "support/utf8.h"

namespace orbilex {

char32_t CharacterOfByte(Byte code) { return code == 0 ? kNullPicture : Cp437Glyph(code); }

std::optional<Byte> ByteOfCharacter(char32_t character) {
  if (character < 32 || character == 127) return static_cast<Byte>(character);
  if (character == kNullPicture) return Byte{0};
  return Cp437FromUnicode(character);
}

std::u32string TextOfStored(std::string_view stored) {
  std::u32string text;
  text.reserve(stored.size());
  for (char code : stored) text += CharacterOfByte(static_cast<Byte>(code));
  return text;
}

std::string Utf8OfStored(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  for (char code : stored) AppendUtf8(text, CharacterOfByte(static_cast<Byte>(code)));
  return text;
}

std::string Utf8Of(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t character : text) AppendUtf8(bytes, character);
  return bytes;
}

std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::size_t& badAt) {
  std::u32string text;
  text.reserve(bytes.size());
  std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size()) {
    // A character cut short by the end of the bytes is no UTF-8 either.
    const Utf8Sequence sequence = DecodeUtf8Sequence(bytes.substr(at));
    if (sequence.kind != Utf8Sequence::Kind::Character) {
      badAt = at;
      return std::nullopt;
    }
    text += sequence.character;
    at += sequence.length;
  }
  return text;
}

char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= U'\u00C0' && c <= U'\u00DE' && c != U'\u00D7') return c + 32;
  if (c == U'\u0178') return U'\u00FF';
  if (c >= U'\u0391' && c <= U'\u03A9' && c != U'\u03A2') return c + 32;
  return c;
}

std::string TerminalSafe(std::string_view bytes) {
  std::string shown;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t badAt = 0;
    const std::optional<std::u32string> character =
        at + length <= bytes.size() ? DecodeUtf8(bytes.substr(at, length), badAt) : std::nullopt;
    if (character && character->size() == 1) {
      shown += Printable(*character);
      at += length;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(lead));
      shown += escape;
      ++at;
    }
  }
  return shown;
}

std::string Printable(std::u32string_view text) {
  std::string bytes;
  for (char32_t character : text) {
    if (character < 32 || (character >= 127 && character < 160)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(character));
      bytes += escape;
    } else {
      AppendUtf8(bytes, character);
    }
  }
  return bytes;
}

}  // namespace orbilex
