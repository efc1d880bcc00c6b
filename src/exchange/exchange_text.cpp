#include "exchange/exchange_text.h"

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

std::string ExportedUtf8(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  AppendExportedUtf8(text, stored);
  return text;
}

void AppendExportedUtf8(std::string& text, std::string_view stored) {
  for (char code : stored) {
    const auto byte = static_cast<Byte>(code);
    // The printable ASCII codes are themselves in UTF-8, as nearly every
    // stored address and description is whole.
    if (byte >= 0x20 && byte < 0x7F) {
      text += code;
      continue;
    }
    AppendUtf8(text, byte == kBellCode ? char32_t{kBellCode} : CharacterOfByte(byte));
  }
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

}  // namespace orbilex
