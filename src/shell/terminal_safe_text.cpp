#include "shell/terminal_safe_text.h"

#include <cstdio>

#include "support/utf8.h"

namespace orbilex {
namespace {

void AppendEscape(std::string& shown, char32_t code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(code));
  shown += escape;
}

bool IsControl(char32_t character) { return character < 32 || (character >= 127 && character < 160); }

// Format characters that show nothing, or that reorder or break the text
// around them: the zero-width space, joiners and direction marks
// (U+200B-U+200F), the line and paragraph separators and the direction
// embeddings and overrides (U+2028-U+202E), the word joiner, the invisible
// operators and the direction isolates (U+2060-U+2069), and the byte order
// mark (U+FEFF).
bool IsInvisibleFormat(char32_t character) {
  return (character >= 0x200B && character <= 0x200F) || (character >= 0x2028 && character <= 0x202E) ||
         (character >= 0x2060 && character <= 0x2069) || character == 0xFEFF;
}

}  // namespace

std::string TerminalSafe(std::string_view message) {
  std::string shown;
  for (std::size_t at = 0; at < message.size();) {
    const Utf8Sequence sequence = DecodeUtf8Sequence(message.substr(at));
    if (sequence.kind != Utf8Sequence::Kind::Character) {
      // One byte at a time: the bytes after it may begin a character.
      AppendEscape(shown, static_cast<unsigned char>(message[at]));
      ++at;
      continue;
    }
    const std::string_view bytes = message.substr(at, sequence.length);
    if (IsControl(sequence.character)) {
      AppendEscape(shown, sequence.character);
    } else if (IsInvisibleFormat(sequence.character)) {
      for (char byte : bytes) AppendEscape(shown, static_cast<unsigned char>(byte));
    } else {
      shown += bytes;
    }
    at += sequence.length;
  }
  return shown;
}

}  // namespace orbilex
