// Code-page-437 text in UTF-8, as a printer with a driver gets a report.
#include <gtest/gtest.h>

#include <string>

#include "support/cp437_glyphs.h"

namespace orbilex {
namespace {

TEST(Cp437TextToUtf8Test, LineEndsStayAndEveryOtherCodeBecomesItsGlyph) {
  struct Case {
    std::string codes;
    std::string utf8;
  };
  for (const Case& c : {
           Case{"", ""},
           Case{"\r\n", "\r\n"},
           Case{"plain ASCII ~\r\n", "plain ASCII ~\r\n"},
           Case{"\xc4\xc4", "\u2500\u2500"},                            // the report's rules
           Case{"\x82\x81\xe1\x84\x94\x8e\x99\x9a", "\u00e9\u00fc\u00df\u00e4\u00f6\u00c4\u00d6\u00dc"},
           Case{"\xb3\xbf\xc0\xc9\xcd\xbb\xda", "\u2502\u2510\u2514\u2554\u2550\u2557\u250c"},  // 179 to 218
           Case{"\xb0\xdb\xe0\xe6\xfd\xfe\xff", "\u2591\u2588\u03b1\u00b5\u00b2\u25a0\u00a0"},
           // Other control codes print as the glyphs the screen shows for
           // them: no form feed, escape or tab reaches the printer's filters.
           Case{std::string("\x00\x09\x0c\x1b\x7f\r", 6), " \u25cb\u2640\u2190\u2302\r"},
       }) {
    EXPECT_EQ(Cp437TextToUtf8(c.codes), c.utf8) << c.codes;
  }
}

TEST(Cp437TextToUtf8Test, EachCodeFrom32To255IsTheScreensGlyph) {
  for (int code = 32; code < 256; ++code) {
    std::string glyph;
    AppendUtf8(glyph, Cp437Glyph(static_cast<Byte>(code)));
    EXPECT_EQ(Cp437TextToUtf8(std::string(1, static_cast<char>(code))), glyph) << "code " << code;
  }
}

}  // namespace
}  // namespace orbilex
