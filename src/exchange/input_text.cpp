#include "exchange/input_text.h"

#include "exchange/exchange_text.h"

namespace orbilex {
namespace {

// The place of the byte at the offset: its line and its column in
// characters, both counted from 1.
FormatError ErrorAtByte(std::string_view bytes, std::size_t offset, std::string message) {
  FormatError error{1, 1, std::move(message)};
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

}  // namespace

ReadResult ReadDecoded(std::string_view bytes, const std::function<ReadResult(std::u32string_view text)>& reader) {
  std::size_t badAt = 0;
  const std::optional<std::u32string> text = DecodeUtf8(bytes, badAt);
  if (!text) {
    ReadResult result;
    result.error = ErrorAtByte(bytes, badAt, "a byte that is not UTF-8");
    return result;
  }
  return reader(*text);
}

ReadResult ReadEachLine(std::string_view bytes,
                        const std::function<void(const TextLine& line, ReadResult& result)>& readLine) {
  return ReadDecoded(bytes, [&readLine](std::u32string_view text) {
    ReadResult result;
    for (long number = 1; !text.empty() && !result.error; ++number) {
      const std::size_t end = text.find(U'\n');
      std::u32string_view line = text.substr(0, end);
      if (line.ends_with(U'\r') && end != std::u32string_view::npos) line.remove_suffix(1);
      readLine(TextLine{number, line}, result);
      if (end == std::u32string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return result;
  });
}

}  // namespace orbilex
