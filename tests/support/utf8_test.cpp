// The UTF-8 decoder takes one character from the front of the bytes, tells
// bytes of no character from a character the bytes cut short, and says how
// many bytes either takes.
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orbilex {
namespace {

TEST(Utf8Test, DecodesTheSequenceAtTheFront) {
  using Kind = Utf8Sequence::Kind;
  struct Case {
    std::string bytes;
    Kind kind;
    char32_t character;
    std::size_t length;
  };
  const Case cases[] = {
      {"ab", Kind::Character, U'a', 1},
      {std::string(1, '\0'), Kind::Character, 0, 1},
      {"\xC2\x80", Kind::Character, U'\u0080', 2},  // the least of each length
      {"\xE0\xA0\x80", Kind::Character, U'\u0800', 3},
      {"\xF0\x90\x80\x80", Kind::Character, U'\U00010000', 4},
      {"\xDF\xBF", Kind::Character, U'\u07FF', 2},  // the greatest
      {"\xEF\xBF\xBF", Kind::Character, U'\uFFFF', 3},
      {"\xF4\x8F\xBF\xBF", Kind::Character, U'\U0010FFFF', 4},
      {"\xEF\xBB\xBF" "a", Kind::Character, U'\uFEFF', 3},  // a byte order mark is a character here
      {"\xC3\xA4\xC3\xA4", Kind::Character, U'\u00E4', 2},
      {"\x80\x80", Kind::Broken, 0, 1},                // a continuation byte begins nothing
      {"\xC0\x80", Kind::Broken, 0, 1},                // C0, C1: overlong leads
      {"\xF5\x80\x80\x80", Kind::Broken, 0, 1},        // past U+10FFFF whatever follows
      {"\xFF", Kind::Broken, 0, 1},
      {"\xE0\x80\x80", Kind::Broken, 0, 3},            // overlong: the whole sequence
      {"\xF0\x8F\xBF\xBF", Kind::Broken, 0, 4},
      {"\xED\xA0\x80", Kind::Broken, 0, 3},            // a surrogate
      {"\xED\xBF\xBF", Kind::Broken, 0, 3},
      {"\xF4\x90\x80\x80", Kind::Broken, 0, 4},        // U+110000
      {"\xC3(", Kind::Broken, 0, 1},                   // broken after the lead
      {"\xF0\x9F\x98(", Kind::Broken, 0, 3},           // broken after two continuations
      {"\xE2\x98", Kind::CutShort, 0, 2},
      {"\xF0", Kind::CutShort, 0, 1},
      {"\xE2(", Kind::Broken, 0, 1},                   // cut short, but broken before that
  };
  for (const Case& c : cases) {
    const Utf8Sequence sequence = DecodeUtf8Sequence(c.bytes);
    EXPECT_EQ(sequence.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(sequence.character, c.character) << testing::PrintToString(c.bytes);
    EXPECT_EQ(sequence.length, c.length) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace orbilex
