#include "exchange/exchange_text.h"

#include <array>
#include <cstring>

#include "support/cp437_glyphs.h"
#include "support/utf8.h"

namespace orbilex {
namespace {

// Each byte's UTF-8 as ExportedUtf8 writes it: at most three bytes, as
// every character of code page 437 is in the Basic Multilingual Plane.
struct ExportedBytes {
  char bytes[3];
  std::uint8_t length;
};

std::array<ExportedBytes, 256> MakeExportedTable() {
  std::array<ExportedBytes, 256> table{};
  for (int code = 0; code < 256; ++code) {
    std::string utf8;
    AppendExportedUtf8(utf8, std::string_view(reinterpret_cast<const char*>(&code), 1));
    std::memcpy(table[code].bytes, utf8.data(), utf8.size());
    table[code].length = static_cast<std::uint8_t>(utf8.size());
  }
  return table;
}

// Whether each of the bytes is printable ASCII (0x20 to 0x7E), eight at a
// time: a byte of 0x80 or more, one below 0x20 and 0x7F each set the top
// bit of its byte in one of the tests (a borrow reaches a byte above only
// from one that is found itself).
bool AllPrintableAscii(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t belowSpace = (word - 0x20 * kOnes) & ~word;
    const std::uint64_t del = word ^ (0x7F * kOnes);
    const std::uint64_t isDel = (del - kOnes) & ~del;
    if ((word | belowSpace | isDel) & kTops) return false;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

char32_t CharacterOfByte(Byte code) { return code == 0 ? kNullPicture : Cp437Glyph(code); }

std::optional<Byte> ByteOfCharacter(char32_t character) {
  // Control characters are their own byte, so a tab gives 9 just as the picture for code 9 does.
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

std::string_view ExportedUtf8(std::string_view stored, std::string& room) {
  if (AllPrintableAscii(stored)) return stored;
  static const std::array<ExportedBytes, 256> table = MakeExportedTable();
  room.resize(3 * stored.size());
  char* at = room.data();
  for (char code : stored) {
    const ExportedBytes& exported = table[static_cast<unsigned char>(code)];
    std::memcpy(at, exported.bytes, 3);
    at += exported.length;
  }
  room.resize(static_cast<std::size_t>(at - room.data()));
  return room;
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
  // Capitals of Latin-1 stand 32 below their small letters; U+00D7, the multiplication sign, lies
  // among them but is no letter.
  if (c >= U'\u00C0' && c <= U'\u00DE' && c != U'\u00D7') return c + 32;
  // The capital of U+00FF lies outside Latin-1, so the step of 32 does not reach it.
  if (c == U'\u0178') return U'\u00FF';
  if (c >= U'\u0391' && c <= U'\u03A9' && c != U'\u03A2') return c + 32;
  return c;
}

}  // namespace orbilex
