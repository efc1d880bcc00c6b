#pragma once
// The text of an input file for the readers: decoded from UTF-8, split into
// numbered lines, and the place of an error in it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/read_entry.h"

namespace orbilex {

// The place of the byte at the offset: its line and its column in
// characters, both counted from 1.
FormatError ErrorAtByte(std::string_view bytes, std::size_t offset, std::string message);

// The text of the UTF-8 bytes; nothing, with the error set, when they are
// not UTF-8.
std::optional<std::u32string> DecodeInput(std::string_view bytes, std::optional<FormatError>& error);

struct TextLine {
  long number;  // counted from 1
  std::u32string_view text;  // without its line end, LF or CR LF
};
std::vector<TextLine> LinesOf(std::u32string_view text);

}  // namespace orbilex
