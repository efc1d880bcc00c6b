// Character references read as browsers read them: every name of HTML's
// table, the few it takes without their semicolon (but not in a URL where
// a letter, digit or "=" follows), numeric ones with the codes 0x80 to
// 0x9F of Windows-1252, and a reference to no character named as written.
#include "exchange/html_references.h"

#include <gtest/gtest.h>

#include "exchange/exchange_text.h"

namespace orbilex {
namespace {

TEST(HtmlReferencesTest, ReadsEveryKindOfReferenceAsABrowserDoes) {
  struct Case {
    std::u32string text;
    bool inAttribute;
    std::size_t length;  // 0: no reference
    std::u32string characters;
    std::string refusal;
  };
  const Case cases[] = {
      {U"&amp;x", false, 5, U"&", ""},
      {U"&mdash;", false, 7, U"\u2014", ""},
      {U"&hellip; &rsquo;", false, 8, U"\u2026", ""},
      {U"&Sigma;", false, 7, U"\u03A3", ""},
      {U"&sigma;", false, 7, U"\u03C3", ""},
      {U"&infin;", false, 7, U"\u221E", ""},
      {U"&Aopf;", false, 6, U"\U0001D538", ""},
      {U"&NotEqualTilde;", false, 15, U"\u2242\u0338", ""},
      {U"&CounterClockwiseContourIntegral;", false, 33, U"\u2233", ""},
      {U"&nosuchname;", false, 0, U"", ""},
      {U"&Mdash;", false, 0, U"", ""},  // names are case-sensitive
      // Without the semicolon: only the names that browsers take so, the
      // longest that fits.
      {U"&copy 2024", false, 5, U"\u00A9", ""},
      {U"&notit;", false, 4, U"\u00AC", ""},
      {U"&mdash ", false, 0, U"", ""},
      {U"&copy=2", true, 0, U"", ""},
      {U"&copyx", true, 0, U"", ""},
      {U"&copy&", true, 5, U"\u00A9", ""},
      {U"&copy;=2", true, 6, U"\u00A9", ""},
      // Numeric.
      {U"&#233;", false, 6, U"\u00E9", ""},
      {U"&#xE9;", false, 6, U"\u00E9", ""},
      {U"&#X2264;", false, 8, U"\u2264", ""},
      {U"&#233x", false, 5, U"\u00E9", ""},
      {U"&#150;", false, 6, U"\u2013", ""},
      {U"&#x80;", false, 6, U"\u20AC", ""},
      {U"&#129;", false, 6, U"\u0081", ""},
      {U"&#7;", false, 4, U"\a", ""},
      {U"&#;", false, 0, U"", ""},
      {U"&#x;", false, 0, U"", ""},
      {U"&", false, 0, U"", ""},
      {U"&#0;", false, 4, U"", "&#0;, which stands for no character"},
      {U"&#x0000", false, 7, U"", "&#x0000, which stands for no character"},
      {U"&#xD800;", false, 8, U"", "&#xD800;, which stands for no character"},
      {U"&#1114112;", false, 10, U"", "&#1114112;, which stands for no character"},
      {U"&#99999999999999999999;", false, 23, U"", "&#99999999999999999999;, which stands for no character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8Of(c.text) + (c.inAttribute ? " in an attribute" : ""));
    const CharacterReference reference = ReferenceAt(c.text, c.inAttribute);
    EXPECT_EQ(reference.length, c.length);
    EXPECT_EQ(reference.characters, c.characters);
    EXPECT_EQ(reference.refusal, c.refusal);
  }
}

}  // namespace
}  // namespace orbilex
