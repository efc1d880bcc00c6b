/*
 * Checks the conversion between code page 437 codes and a terminal character set in both
 * directions: GlyphByte gives the one byte that shows a code, or nothing, and DecodeTyped turns
 * typed bytes into a code and says how many it used up. A set is chosen by name, by a locale with
 * its codeset, or from the environment. Only that last way depends on process state, so its test
 * runs in a fixture that saves and restores the locale variables.
 */
#include "console/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace orbilex {
namespace {

// Single-byte sets, two multibyte ones and an unknown name, so that loops over them also cover the
// ASCII fallback.
constexpr const char* kSets[] = {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP1252", "ANSI_X3.4-1968",
                                 "EUC-JP",     "GB18030",     "NO-SUCH-SET"};

TEST(TerminalCharset, Iso88591HasTheAccentedLettersAndSignsButNoLinesOrPictures) {
  TerminalCharset latin1 = TerminalCharset::Named("ISO-8859-1");
  ASSERT_FALSE(latin1.IsUtf8());
  EXPECT_EQ(latin1.Name(), "ISO-8859-1");
  EXPECT_FALSE(latin1.MultiByte());
  struct Case {
    Byte code;
    std::optional<unsigned char> byte;
  };
  // Code 130, e with an acute accent, goes out as 0xE9, and code 0 as a space. An empty result
  // means Latin-1 lacks the glyph, as with the shade 176 and the corners 191 and 218.
  for (const Case& c : {Case{'A', 'A'}, Case{0, ' '}, Case{130, 0xE9}, Case{129, 0xFC}, Case{156, 0xA3},
                        Case{171, 0xBD}, Case{225, 0xDF}, Case{248, 0xB0}, Case{255, 0xA0}, Case{154, 0xDC},
                        Case{16, std::nullopt}, Case{176, std::nullopt}, Case{191, std::nullopt},
                        Case{218, std::nullopt}, Case{127, std::nullopt}, Case{159, std::nullopt},
                        Case{227, std::nullopt}})
    EXPECT_EQ(latin1.GlyphByte(c.code), c.byte) << "code " << int(c.code);
}

TEST(TerminalCharset, NoGlyphGoesOutAsAByteATerminalTakesForAControlCode) {
  for (const char* name : kSets) {
    TerminalCharset charset = TerminalCharset::Named(name);
    for (int code = 0; code < 256; ++code) {
      std::optional<unsigned char> byte = charset.GlyphByte(static_cast<Byte>(code));
      if (!byte) continue;
      // 0x80 to 0x9F are control codes to an 8-bit terminal, so a glyph there must count as
      // missing even if the set defines one.
      EXPECT_TRUE((*byte >= 0x20 && *byte < 0x7F) || *byte >= 0xA0) << name << " code " << code;
      if (charset.MultiByte()) {
        // A lone high byte could be taken for the start of a longer character and swallow the byte
        // after it.
        EXPECT_LT(*byte, 0x80) << name << " code " << code;
      }
    }
    for (int code = 32; code < 127; ++code) EXPECT_EQ(charset.GlyphByte(static_cast<Byte>(code)), code) << name;
  }
  // KOI8-R has the single lines at 128 to 138 (never sent) and the double
  // ones from 160 up (sent); CP1252 has the florin at 131 (never sent).
  TerminalCharset koi8 = TerminalCharset::Named("KOI8-R");
  // The single horizontal line is byte 128 in KOI8-R, inside the control range; the double one,
  // code 205, is 160, just past it.
  EXPECT_EQ(koi8.GlyphByte(196), std::nullopt);
  EXPECT_EQ(koi8.GlyphByte(205), 0xA0);
  EXPECT_EQ(TerminalCharset::Named("CP1252").GlyphByte(159), std::nullopt);
}

TEST(TerminalCharset, TypedLatin1BytesAreTheirCodePage437Codes) {
  TerminalCharset latin1 = TerminalCharset::Named("ISO-8859-1");
  struct Case {
    unsigned char byte;
    std::optional<Byte> code;
  };
  // 0xD7 and 0xFE are Latin-1 characters without a code page 437 code; 0x80 and 0x9B are controls.
  // All four still use up their byte.
  for (const Case& c : {Case{0xE9, 130}, Case{0xFC, 129}, Case{0xC9, 144}, Case{0xA3, 156}, Case{0xDF, 225},
                        Case{0xA0, 255}, Case{0xBD, 171}, Case{0xD7, std::nullopt}, Case{0xFE, std::nullopt},
                        Case{0x80, std::nullopt}, Case{0x9B, std::nullopt}}) {
    TypedCharacter typed = latin1.DecodeTyped(std::string(1, static_cast<char>(c.byte)), false);
    EXPECT_EQ(typed.length, 1u) << int(c.byte);
    EXPECT_EQ(typed.code, c.code) << int(c.byte);
  }
}

TEST(TerminalCharset, ACharacterOfSeveralBytesWaitsForItsRest) {
  struct Case {
    const char* set;
    std::string bytes;
    bool timedOut;
    TypedCharacter expected;
  };
  // Length 0 asks for more input; once timed out, the same lone byte is used up without a code. In
  // the fourth case three bytes make code 130 and the x stays for the next call. The last literal
  // is split because the a would otherwise be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"GB18030", "\xA8\xA6", false, {2, 130}},
      {"GB18030", "\xA8", false, {0, std::nullopt}},   // may still become one
      {"GB18030", "\xA8", true, {1, std::nullopt}},    // cut short: dropped
      {"EUC-JP", "\x8F\xAB\xB1x", false, {3, 130}},
      {"EUC-JP", "\xA4\xA2", false, {2, std::nullopt}},  // a letter code page 437 lacks
      {"EUC-JP", "\xFF" "a", false, {1, std::nullopt}},  // no character at all
  };
  for (const Case& c : cases) {
    TerminalCharset charset = TerminalCharset::Named(c.set);
    EXPECT_TRUE(charset.MultiByte()) << c.set;
    TypedCharacter typed = charset.DecodeTyped(c.bytes, c.timedOut);
    EXPECT_EQ(typed.length, c.expected.length) << c.set << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(typed.code, c.expected.code) << c.set << " " << testing::PrintToString(c.bytes);
  }
}

TEST(TerminalCharset, ASetTheLibraryCannotConvertIsTakenAsAscii) {
  TerminalCharset unknown = TerminalCharset::Named("NO-SUCH-SET");
  EXPECT_FALSE(unknown.IsUtf8());
  EXPECT_EQ(unknown.GlyphByte('a'), 'a');
  EXPECT_EQ(unknown.GlyphByte(130), std::nullopt);
  EXPECT_EQ(unknown.DecodeTyped("\xE9", false).code, std::nullopt);
}

TEST(TerminalCharset, UnicodeLocalesAndThePlainCLocaleKeepUtf8) {
  struct Case {
    const char* locale;
    const char* codeset;
    const char* expected;
  };
  // The locale's name decides as well as the codeset: ASCII under C or POSIX becomes UTF-8, but
  // under en_US.ASCII it stays ASCII.
  for (const Case& c : {Case{"C", "ANSI_X3.4-1968", "UTF-8"}, Case{"POSIX", "ANSI_X3.4-1968", "UTF-8"},
                        Case{"en_US.UTF-8", "UTF-8", "UTF-8"}, Case{"C.utf8", "UTF-8", "UTF-8"},
                        Case{"de_DE.ISO-8859-1", "ISO-8859-1", "ISO-8859-1"},
                        Case{"en_US", "ISO-8859-1", "ISO-8859-1"}, Case{"ru_RU.KOI8-R", "KOI8-R", "KOI8-R"},
                        Case{"en_US.ASCII", "ANSI_X3.4-1968", "ANSI_X3.4-1968"}})
    EXPECT_EQ(CharsetForLocale(c.locale, c.codeset).Name(), c.expected) << c.locale;
}

// Sets the locale variables for one test and puts them back after it.
class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that was not set is not recorded, so TearDown leaves it unset.
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) saved_.push_back({name, value});
  }
  void TearDown() override {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // LC_ALL overrides LC_CTYPE, which overrides LANG, so the others must go for the given one to
  // count. A null name leaves none set.
  static void Only(const char* name, const char* value) {
    for (const char* each : kNames) unsetenv(each);
    if (name != nullptr) setenv(name, value, 1);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(LocaleVariables, WithoutALocaleOrWithOneNotInstalledTheTerminalGetsUtf8) {
  Only(nullptr, nullptr);
  EXPECT_TRUE(LocaleCharset().IsUtf8());
  Only("LANG", "C");
  EXPECT_TRUE(LocaleCharset().IsUtf8());
  Only("LC_ALL", "C.UTF-8");
  EXPECT_TRUE(LocaleCharset().IsUtf8());
  // The ISO-8859-1 in the name has no effect, because the locale itself cannot be loaded.
  Only("LC_CTYPE", "xx_NOWHERE.ISO-8859-1");
  EXPECT_TRUE(LocaleCharset().IsUtf8());
}

}  // namespace
}  // namespace orbilex
