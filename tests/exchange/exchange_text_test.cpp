// Stored bytes go out as characters that read back as the same bytes, and
// UTF-8 is read strictly.
#include "exchange/exchange_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace orbilex {
namespace {

TEST(ExchangeTextTest, EveryByteGoesOutAsACharacterThatReadsBackAsIt) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = CharacterOfByte(static_cast<Byte>(code));
    EXPECT_TRUE(seen.insert(character).second) << code;
    EXPECT_EQ(ByteOfCharacter(character), static_cast<Byte>(code)) << code;
  }
  EXPECT_EQ(CharacterOfByte(0), U'\u2400');
  EXPECT_EQ(CharacterOfByte(1), U'\u263A');
  EXPECT_EQ(CharacterOfByte(13), U'\u266A');
  EXPECT_EQ(CharacterOfByte(127), U'\u2302');
  EXPECT_EQ(CharacterOfByte(32), U' ');
  EXPECT_EQ(CharacterOfByte(255), U'\u00A0');
  EXPECT_EQ(ExportedUtf8(std::string("a\x01\x0d\x7f\x84", 5)), "a\u263A\u266A\u2302\u00E4");
}

// The copy-free conversion gives what ExportedUtf8 gives, and gives the
// stored text itself where it is printable ASCII.
TEST(ExchangeTextTest, ConversionIntoRoomGivesTheSameText) {
  std::vector<std::string> texts = {"", "plain text @ 70 ~", "a\x7f", "\x1f", std::string("\0", 1), "\x07" "bell",
                                    "tail past eight \x84", "\xff\xfe\x80 mixed ~ \x7e\x7f\x20"};
  for (int code = 0; code < 256; ++code) texts.push_back(std::string(1, static_cast<char>(code)));
  // The codes at the edges of printable ASCII at every place of two words
  // and a tail.
  for (char code : {'\x00', '\x07', '\x1f', '\x20', '\x7e', '\x7f', '\x80', '\xff'})
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'q');
      text[at] = code;
      texts.push_back(text);
    }
  std::string room = "left over";
  for (const std::string& text : texts) {
    const std::string_view converted = ExportedUtf8(text, room);
    EXPECT_EQ(converted, ExportedUtf8(text)) << text;
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    EXPECT_EQ(converted.data() == text.data(), printable) << text;
  }
}

TEST(ExchangeTextTest, ControlCharactersComeInAsTheirCodes) {
  // Reading takes two characters to one byte here: U+0001 itself and U+263A, the glyph written for
  // it, both give 1.
  for (char32_t c = 0; c < 32; ++c) EXPECT_EQ(ByteOfCharacter(c), static_cast<Byte>(c));
  EXPECT_EQ(ByteOfCharacter(0x7F), Byte{127});
  EXPECT_EQ(ByteOfCharacter(U'\u20AC'), std::nullopt);  // the euro sign: not in code page 437
  EXPECT_EQ(ByteOfCharacter(U'\U0001F600'), std::nullopt);
}

TEST(ExchangeTextTest, DecodesOnlyUtf8) {
  struct Case {
    std::string bytes;
    std::optional<std::u32string> text;
    std::size_t badAt;
  };
  const Case cases[] = {
      {"abc", U"abc", 0},
      {"\xEF\xBB\xBF" "a", U"a", 0},             // a byte order mark is no character
      {"\xC3\xA4\xE2\x98\xBA\xF0\x9F\x98\x80", U"\u00E4\u263A\U0001F600", 0},
      {"a\xC0\x80", std::nullopt, 1},            // overlong
      {"ab\xED\xA0\x80", std::nullopt, 2},       // a surrogate
      {"\xE2\x98", std::nullopt, 0},             // cut short
      {"x\x80", std::nullopt, 1},                // a lone continuation byte
      {"\xF4\x90\x80\x80", std::nullopt, 0},     // past U+10FFFF
      {"\xC3\x28", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a decoder that fails without setting badAt is caught.
    std::size_t badAt = 99;
    EXPECT_EQ(DecodeUtf8(c.bytes, badAt), c.text) << c.bytes;
    if (!c.text) {
      EXPECT_EQ(badAt, c.badAt) << c.bytes;
    }
  }
}

TEST(ExchangeTextTest, FoldsTheLettersOfCodePage437WithTheirCapitals) {
  // Each small letter is its capital plus 32, except that U+0178 goes down to U+00FF. The same sum
  // would turn the multiplication sign U+00D7 into the division sign U+00F7, hence the check after
  // the loop.
  const std::pair<char32_t, char32_t> pairs[] = {{U'A', U'a'}, {U'Z', U'z'}, {U'\u00C4', U'\u00E4'},
                                                 {U'\u00C7', U'\u00E7'}, {U'\u00C9', U'\u00E9'},
                                                 {U'\u00D1', U'\u00F1'}, {U'\u00C5', U'\u00E5'},
                                                 {U'\u00C6', U'\u00E6'}, {U'\u00D6', U'\u00F6'},
                                                 {U'\u00DC', U'\u00FC'}, {U'\u03A3', U'\u03C3'},
                                                 {U'\u03A6', U'\u03C6'}, {U'\u0178', U'\u00FF'}};
  for (const auto& [capital, small] : pairs) {
    EXPECT_EQ(FoldCase(capital), small) << static_cast<unsigned>(capital);
    EXPECT_EQ(FoldCase(small), small) << static_cast<unsigned>(small);
  }
  EXPECT_EQ(FoldCase(U'\u00D7'), U'\u00D7');  // the multiplication sign is no letter
  EXPECT_EQ(FoldCase(U'@'), U'@');
}

}  // namespace
}  // namespace orbilex
