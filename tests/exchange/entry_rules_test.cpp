// Each entry read from a file goes to the category of its link, and only
// an entry the Add form could have taken is stored; every other one is
// refused with its reason.
#include "exchange/entry_rules.h"

#include <gtest/gtest.h>

#include "records/category_storage.h"

namespace orbilex {
namespace {

struct Case {
  std::string name;
  ReadEntry entry;
  bool httpsAsHttp;
  // Stored: the category and the stored address; refused: the reason holds this.
  std::optional<Category> category;
  std::string stored;
  std::string refusal;
};

ReadEntry Bare(std::u32string address, std::u32string description = U"d") {
  ReadEntry entry;
  entry.address = std::move(address);
  entry.description = std::move(description);
  return entry;
}

ReadEntry Link(std::u32string address) {
  ReadEntry entry = Bare(std::move(address));
  entry.link = true;
  return entry;
}

ReadEntry In(Category category, std::u32string address) {
  ReadEntry entry = Bare(std::move(address));
  entry.category = category;
  return entry;
}

std::u32string Repeat(std::size_t count) { return std::u32string(count, U'x'); }

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"http", Bare(U"http://example.com/"), false, Category::Www, "example.com/", ""},
      {"scheme in capitals", Bare(U"HTTP://Example.com/"), false, Category::Www, "Example.com/", ""},
      {"ftp", Bare(U"ftp://ftp.example/pub"), false, Category::Ftp, "ftp.example/pub", ""},
      {"telnet", Bare(U"telnet://bbs.example:23"), false, Category::Telnet, "bbs.example:23", ""},
      {"mailto", Link(U"mailto:a@example.org"), false, Category::Email, "a@example.org", ""},
      {"an address with @", Bare(U"a@example.org"), false, Category::Email, "a@example.org", ""},
      {"a link of http with @", Bare(U"http://user@host/"), false, Category::Www, "user@host/", ""},
      {"https", Bare(U"https://secure.example/"), false, std::nullopt, "",
       "an https link: WWW entries begin with http://"},
      {"https as http", Bare(U"https://secure.example/"), true, Category::Www, "secure.example/", ""},
      {"javascript", Link(U"javascript:void(0)"), false, std::nullopt, "", "a javascript: link fits no category"},
      {"place", Link(U"place:sort=8"), false, std::nullopt, "", "a place: link fits no category"},
      {"a link with @ and no scheme", Link(U"a@b"), false, std::nullopt, "", "no category holds it"},
      {"no scheme, no @", Bare(U"www.example.org"), false, std::nullopt, "", "no category holds it"},
      {"named category", In(Category::Ftp, U"ftp://x"), false, Category::Ftp, "x", ""},
      {"named category, other prefix", In(Category::Ftp, U"http://x"), false, std::nullopt, "",
       "the addresses of FTP Sites begin with ftp://"},
      {"named E-Mail keeps a link-like address", In(Category::Email, U"http://a@b"), false, Category::Email,
       "http://a@b", ""},
      {"named WWW, https", In(Category::Www, U"https://x"), false, std::nullopt, "", "an https link"},
      {"empty address", Bare(U"http://"), false, std::nullopt, "", "an empty address"},
      {"E-Mail without @", Link(U"mailto:nobody"), false, std::nullopt, "", "an E-Mail address without @"},
      {"no character in code page 437", Bare(U"http://x", U"5 \u20AC"), false, std::nullopt, "",
       "the description holds U+20AC"},
      {"an emoji in the address", Bare(U"http://\U0001F600"), false, std::nullopt, "",
       "the address holds U+1F600"},
      {"carriage return", Bare(U"http://x", U"a\rb"), false, std::nullopt, "",
       "a carriage return (code 13), which the Add form cannot take"},
      {"backspace", Bare(U"http://x\b"), false, std::nullopt, "", "a backspace (code 8)"},
      {"Esc", Bare(U"http://x", U"\x1B[31m"), false, std::nullopt, "", "an Esc (code 27)"},
      {"the glyph of a carriage return", Bare(U"http://x", U"\u266A"), false, std::nullopt, "",
       "a carriage return"},
      {"the glyph of Esc", Bare(U"http://x", U"\u2190"), false, std::nullopt, "", "an Esc"},
      {"glyphs and controls", Bare(U"http://\u263A\t\a\u2400"), false, Category::Www,
       std::string("\x01\t\a\0", 4), ""},
      {"a description at the limit", Bare(U"http://x", Repeat(55)), false, Category::Www, "x", ""},
      {"a description past the limit", Bare(U"http://x", Repeat(56)), false, std::nullopt, "",
       "a description of 56 characters: the Add form takes 55"},
      {"a refusal of the reader", [] {
         ReadEntry entry = Bare(U"x@y");
         entry.refusal = "a card without EMAIL";
         return entry;
       }(), false, std::nullopt, "", "a card without EMAIL"},
  };
  // Each category's address limit, counted in characters after its prefix.
  for (Category category : kAllCategories) {
    const CategoryStorage& storage = StorageOf(category);
    const std::u32string prefix(storage.addressPrefix.begin(), storage.addressPrefix.end());
    const std::size_t limit = static_cast<std::size_t>(storage.addressLimit);
    const std::u32string at = storage.addressNeedsAt ? U"@y" : U"";
    // Two-byte characters count as one each.
    const std::u32string longest = std::u32string(limit - at.size(), U'\u00E9') + at;
    cases.push_back({"at the limit of " + std::string(storage.dataFile), Bare(prefix + longest), false, category,
                     std::string(limit - at.size(), '\x82') + (at.empty() ? "" : "@y"), ""});
    cases.push_back({"past the limit of " + std::string(storage.dataFile), Bare(prefix + U"x" + longest), false,
                     std::nullopt, "",
                     "an address of " + std::to_string(limit + 1) + " characters: the Add form of " +
                         std::string(storage.title) + " takes " + std::to_string(limit)});
  }
  return cases;
}

TEST(EntryRulesTest, StoresWhatTheAddFormTakesAndRefusesTheRestWithTheReason) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Admission admission = Admit(c.entry, {.httpsAsHttp = c.httpsAsHttp});
    EXPECT_EQ(admission.category, c.category) << admission.refusal;
    if (c.category) {
      EXPECT_EQ(admission.record.Address(), c.stored);
      EXPECT_EQ(admission.refusal, "");
    } else {
      EXPECT_NE(admission.refusal.find(c.refusal), std::string::npos) << admission.refusal;
    }
  }
}

TEST(EntryRulesTest, AnHttpsLinkStoredUnderHttpIsMarked) {
  EXPECT_TRUE(Admit(Bare(U"https://x"), {.httpsAsHttp = true}).httpsMadeHttp);
  EXPECT_FALSE(Admit(Bare(U"http://x"), {.httpsAsHttp = true}).httpsMadeHttp);
}

}  // namespace
}  // namespace orbilex
