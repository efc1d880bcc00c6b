// ASCII letters match in either case; nothing else changes case, neither the
// characters next to the letters in ASCII nor the accented letters of code
// page 437 or Unicode.
#include "support/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

#include "support/byte.h"

namespace orbilex {
namespace {

TEST(AsciiCaseTest, OnlyTheLettersAToZChangeCase) {
  for (int c = 0; c < 256; ++c) {
    const bool capital = c >= 'A' && c <= 'Z', small = c >= 'a' && c <= 'z';
    const auto code = static_cast<Byte>(c);
    EXPECT_EQ(AsciiLower(code), capital ? code + 32 : code) << c;
    EXPECT_EQ(AsciiUpper(code), small ? code - 32 : code) << c;
    // A byte of the upper half, as a char, is negative: it stays as it is.
    EXPECT_EQ(AsciiLower(static_cast<char>(c)), static_cast<char>(capital ? c + 32 : c)) << c;
  }
  EXPECT_EQ(AsciiLower(U'\u00C4'), U'\u00C4');  // Ä of Latin-1
  EXPECT_EQ(AsciiUpper(U'\u00E4'), U'\u00E4');
  EXPECT_EQ(AsciiLower(U'\uFF21'), U'\uFF21');  // the fullwidth A
  EXPECT_EQ(AsciiUpperCase("orblex.$$$ \x84"), "ORBLEX.$$$ \x84");
  EXPECT_EQ(AsciiLowerCase("ORBLEX.K00 \x8E"), "orblex.k00 \x8E");
}

TEST(AsciiCaseTest, ComparesIgnoringCase) {
  struct Case {
    std::string_view text, other;
    bool equal, starts;
  };
  const Case cases[] = {
      {"ORBLEX.003", "orblex.003", true, true},
      {"BEGIN:VCARD\r\n", "begin:vcard", false, true},
      {"orblex.00", "orblex.003", false, false},  // shorter than the other
      {"@[`{", "`{@[", false, false},             // the neighbours of the letters are no letters
      {"\x8E", "\x84", false, false},             // Ä and ä of code page 437
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.text, c.other), c.equal) << c.text << " / " << c.other;
    EXPECT_EQ(StartsWithIgnoringAsciiCase(c.text, c.other), c.starts) << c.text << " / " << c.other;
    const std::u32string wide(c.text.begin(), c.text.end()), otherWide(c.other.begin(), c.other.end());
    EXPECT_EQ(EqualIgnoringAsciiCase(wide, otherWide), c.equal) << c.text << " / " << c.other;
    EXPECT_EQ(StartsWithIgnoringAsciiCase(wide, otherWide), c.starts) << c.text << " / " << c.other;
  }
  EXPECT_TRUE(StartsWithIgnoringAsciiCase(U"HTTP://\u00C4", U"http://"));
  EXPECT_FALSE(EqualIgnoringAsciiCase(U"\u00C4", U"\u00E4"));
}

}  // namespace
}  // namespace orbilex
