// The readers' shared start: the input decoded from UTF-8 a piece at a
// time, ending at its first byte that is not, which is named by its place.
#include "exchange/input_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orbilex {
namespace {

struct Decoded {
  std::u32string text;
  std::optional<FormatError> badByte;
};

// The whole text of the bytes, handed over in pieces of the size.
Decoded DecodedOf(std::string_view bytes, std::size_t piece) {
  ByteSource source = ByteSource::OfBytesInPieces(bytes, piece);
  InputText text(source);
  Decoded decoded;
  for (std::u32string_view window = text.Window(); !window.empty(); window = text.Window()) {
    decoded.text += window;
    text.Skip(window.size());
  }
  decoded.badByte = text.BadByte();
  return decoded;
}

TEST(InputTextTest, TheTextIsTheSameWhateverThePiecesTheBytesComeIn) {
  const std::string bytes = "\xEF\xBB\xBF" "a\xC3\xA4\r\n\xE2\x82\xAC\xF0\x9F\x98\x80z";
  for (std::size_t piece : {1, 2, 3, 5, 65536}) {
    const Decoded decoded = DecodedOf(bytes, piece);
    EXPECT_EQ(decoded.text, U"a\u00E4\r\n\u20AC\U0001F600z") << piece;
    EXPECT_FALSE(decoded.badByte);
  }
  // A byte order mark only at the start; the start of one is no mark.
  EXPECT_EQ(DecodedOf("a\xEF\xBB\xBF", 1).text, U"a\uFEFF");
  EXPECT_TRUE(DecodedOf("\xEF\xBB", 1).badByte);
}

TEST(InputTextTest, AByteThatIsNotUtf8EndsTheTextAndIsNamedByItsPlace) {
  struct Case {
    std::string bytes;
    std::u32string before;  // the text up to the byte
    long line, column;      // of the byte; the column in characters
  };
  const Case cases[] = {
      {"ab\n\xC3\xA4" "c\xC3(", U"ab\n\u00E4c", 2, 3},
      {"\xEF\xBB\xBF" "ab\xFF", U"ab", 1, 4},  // the mark counts as one
      {"x\n\ny\xE2\x82", U"x\n\ny", 3, 2},    // a character cut short by the end
      {"\xED\xA0\x80", U"", 1, 1},           // a surrogate
  };
  for (const Case& c : cases)
    for (std::size_t piece : {1, 2, 7, 65536}) {
      const Decoded decoded = DecodedOf(c.bytes, piece);
      EXPECT_EQ(decoded.text, c.before) << c.bytes << " " << piece;
      ASSERT_TRUE(decoded.badByte);
      EXPECT_EQ(decoded.badByte->line, c.line) << c.bytes;
      EXPECT_EQ(decoded.badByte->column, c.column) << c.bytes;
      EXPECT_EQ(decoded.badByte->message, "a byte that is not UTF-8");
    }
}

TEST(InputTextTest, TheRestIsCheckedForABadByteWithoutBeingRead) {
  const std::string bytes = "ok\n" + std::string(200000, 'x') + "\n\xC0 tail";
  ByteSource source = ByteSource::OfBytesInPieces(bytes, 4096);
  InputText text(source);
  EXPECT_EQ(text.Ahead(2), U"ok");
  text.CheckRest();
  ASSERT_TRUE(text.BadByte());
  EXPECT_EQ(text.BadByte()->line, 3);
  EXPECT_EQ(text.BadByte()->column, 1);
}

TEST(InputTextTest, AHeldTextKeepsItsFirstCharactersAndItsWholeLength) {
  HeldText held;
  held.Add(std::u32string(kHeldCharacters - 1, U'a'));
  held.Add(U"bcd");
  held.Add(U'e');
  EXPECT_EQ(held.text(), std::u32string(kHeldCharacters - 1, U'a') + U"b");
  EXPECT_EQ(held.length(), kHeldCharacters + 3);
}

}  // namespace
}  // namespace orbilex
