/*
 * Decodes an input file and finds places in it: DecodeInput turns the bytes into text, or has
 * ErrorAtByte give the bad byte's line and column, and LinesOf then cuts the text into numbered
 * lines. The lines are views into the decoded text, so it must outlive them.
 */
#include "exchange/input_text.h"

#include "exchange/exchange_text.h"

namespace orbilex {

FormatError ErrorAtByte(std::string_view bytes, std::size_t offset, std::string message) {
  FormatError error{1, 1, std::move(message)};
  // Bytes of the form 10xxxxxx continue a character and leave the column alone: with a two-byte
  // character first, offset 2 is column 2.
  for (std::size_t at = 0; at < offset && at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\n') {
      ++error.line;
      error.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++error.column;
    }
  }
  return error;
}

std::optional<std::u32string> DecodeInput(std::string_view bytes, std::optional<FormatError>& error) {
  std::size_t badAt = 0;
  std::optional<std::u32string> text = DecodeUtf8(bytes, badAt);
  if (!text) error = ErrorAtByte(bytes, badAt, "a byte that is not UTF-8");
  return text;
}

std::vector<TextLine> LinesOf(std::u32string_view text) {
  std::vector<TextLine> lines;
  long number = 1;
  while (!text.empty()) {
    std::size_t end = text.find(U'\n');
    std::u32string_view line = text.substr(0, end);
    // A CR at the very end of the text, with no LF after it, stays in the line.
    if (line.ends_with(U'\r') && end != std::u32string_view::npos) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::u32string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace orbilex
