#pragma once
// Stored text (code page 437, one byte a character) and the text of the
// files and streams the address books are exchanged through (Unicode, in
// UTF-8), both ways. Every byte goes out as a character that reads back as
// the same byte: the character the screen shows for it (the pictures of
// code page 437 for 1 to 31 and 127), for 0, which the screen shows blank,
// U+2400 SYMBOL FOR NULL, and for 7, which the screen never shows but
// rings the bell for, the control character BEL itself. Coming in, each of
// those characters gives its byte, and so do the control characters 0 to
// 31 and 127 themselves.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/byte.h"

namespace orbilex {

inline constexpr char32_t kNullPicture = U'\u2400';

char32_t CharacterOfByte(Byte code);
// The byte the character stands for; nothing when code page 437 lacks it.
std::optional<Byte> ByteOfCharacter(char32_t character);

// The code the screen rings the bell for.
inline constexpr Byte kBellCode = 7;

// The stored text as the screen shows it, character by character.
std::u32string TextOfStored(std::string_view stored);
// The stored text in UTF-8 as the exchange formats write it: each byte as
// CharacterOfByte, but the bell as BEL, not as its picture.
std::string ExportedUtf8(std::string_view stored);
// The same, appended to the text.
void AppendExportedUtf8(std::string& text, std::string_view stored);
// The same without a copy where none is needed: the stored text itself
// when each of its bytes is printable ASCII (as nearly every stored address
// and description is whole), else the text in room, which it replaces.
std::string_view ExportedUtf8(std::string_view stored, std::string& room);
std::string Utf8Of(std::u32string_view text);

// The text of UTF-8 bytes; nothing when they are not UTF-8, with badAt the
// offset of the first byte that is not. A byte order mark at the start is
// no character of the text.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::size_t& badAt);

// The character that letters of either case share: the small letter of
// ASCII, Latin-1 and Greek capitals, so that the accented letters of code
// page 437 match their capitals.
char32_t FoldCase(char32_t character);

}  // namespace orbilex
