// A message shows the text it quotes; no control character, no character
// that shows nothing or reorders the text, and no byte of no UTF-8
// character reaches the terminal as it stands.
#include "shell/terminal_safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orbilex {
namespace {

TEST(TerminalSafeTextTest, ControlCharactersAndBytesOfNoCharacterAreWrittenAsEscapes) {
  struct Case {
    std::string message, shown;
  };
  const Case cases[] = {
      {"plain text: http://example.org/", "plain text: http://example.org/"},
      {"a\x1B[2Jb\u0085\u00E4", "a\\x1B[2Jb\\x85\u00E4"},  // C0 and C1 controls, a letter
      {"a\x1B]0;x\x07 \x9B" "1m \xC2\x9B \xC3\xA4 \xE2\x98", "a\\x1B]0;x\\x07 \\x9B1m \\x9B \u00E4 \\xE2\\x98"},
      {std::string("\0\t\n\x7F", 4), "\\x00\\x09\\x0A\\x7F"},
      {"\u263A \U0001F600 \u00A0", "\u263A \U0001F600 \u00A0"},  // characters past the controls stay
      {"\xC0\x80 \xED\xA0\x80", "\\xC0\\x80 \\xED\\xA0\\x80"},     // an overlong form, a surrogate
      // A broken sequence is escaped a byte at a time: the character that
      // breaks it is shown.
      {"\xF0\x9F\x98\xC3\xA4", "\\xF0\\x9F\\x98\u00E4"},
      {"x\uFEFFy", "x\\xEF\\xBB\\xBFy"},  // shows nothing, so shown as its bytes
      // Characters that show nothing or turn the text around, each shown as
      // its bytes; the characters beside each range stay.
      {"a\u200Bb\u200Fc", "a\\xE2\\x80\\x8Bb\\xE2\\x80\\x8Fc"},
      {"\u202Etxt.exe\u202A\u202C", "\\xE2\\x80\\xAEtxt.exe\\xE2\\x80\\xAA\\xE2\\x80\\xAC"},
      {"\u2028\u2029", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
      {"\u2060\u2066x\u2069", "\\xE2\\x81\\xA0\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      {"\u200A\u2010\u2027\u202F\u205F\u206A\uFEFE\uFF00", "\u200A\u2010\u2027\u202F\u205F\u206A\uFEFE\uFF00"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.message), c.shown) << testing::PrintToString(c.message);
}

}  // namespace
}  // namespace orbilex
