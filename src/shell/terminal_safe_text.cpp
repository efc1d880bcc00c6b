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

}  // namespace

std::string TerminalSafe(std::string_view message) {
  std::string shown;
  for (std::size_t at = 0; at < message.size();) {
    const Utf8Sequence sequence = DecodeUtf8Sequence(message.substr(at));
    if (sequence.kind == Utf8Sequence::Kind::Character && sequence.character != U'\uFEFF') {
      if (IsControl(sequence.character)) {
        AppendEscape(shown, sequence.character);
      } else {
        shown += message.substr(at, sequence.length);
      }
      at += sequence.length;
    } else {
      // One byte at a time: the bytes after it may begin a character.
      AppendEscape(shown, static_cast<unsigned char>(message[at]));
      ++at;
    }
  }
  return shown;
}

}  // namespace orbilex
