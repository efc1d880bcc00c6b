// Each entry read from a file goes to the category of its link, and only
// an entry the Add form could have taken is stored; every other one is
// refused with its reason.
#include "exchange/entry_rules.h"

#include <gtest/gtest.h>

#include "exchange/exchange_text.h"
#include "records/category_storage.h"

namespace orbilex {
namespace {

// One row of the table. Whether category is set decides which half of the row is checked: with a
// category, the stored text must match whole and the refusal must be blank; with nullopt, only the
// refusal is looked at and stored is ignored.
struct Case {
  std::string name;
  // The entry as a reader would hand it over, before any prefix is cut off or any character is
  // turned into code page 437.
  ReadEntry entry;
  bool httpsAsHttp;
  // Stored: the category and the stored address; refused: the reason holds this.
  std::optional<Category> category;
  std::string stored;
  std::string refusal;
};

// Neither marked as a link nor given a category, so the category has to come from the address
// itself: from its prefix, or from an @ when it has no scheme. The default description is a short
// valid one, so that a row about the address is not refused for its description.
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

// Each x is one character before conversion and one byte after it, so count is the length on both
// sides.
std::u32string Repeat(std::size_t count) { return std::u32string(count, U'x'); }

// Builds the fixed rows first, then adds two rows for each category, computed from its storage
// data so that they follow the limits set there.
std::vector<Case> Cases() {
  // Pictures of control codes are judged as the codes they stand for: U+266A is refused as a
  // carriage return, just like a real code 13. The bell is the exception worth noting: code 7
  // itself is stored, while the bullet that pictures it is refused.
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
      // The codes the screen acts on: the bell and the line end are never
      // shown as their pictures.
      {"a bullet", Bare(U"http://x", U"News \u2022 World"), false, std::nullopt, "",
       "the description holds U+2022 (\u2022), code 7, for which the screen rings the bell"},
      {"a line end", Bare(U"http://x", U"a\nb"), false, std::nullopt, "",
       "the description holds a line end (code 10), at which the screen breaks the line"},
      {"the picture of a line end", Bare(U"http://x\u25D9"), false, std::nullopt, "",
       "the address holds a line end (code 10)"},
      {"the bell itself, as Ctrl-G stores it", Bare(U"http://x", U"\a"), false, Category::Www, "x", ""},
      // What no e-mail address is.
      {"a name and its address", Bare(U"Given Family <given@example.es>"), false, std::nullopt, "",
       "an E-Mail address with a space and an angle bracket, which no address has"},
      {"two addresses", Bare(U"a@x, b@y"), false, std::nullopt, "",
       "an E-Mail address with a comma, a space and more than one @, which no address has"},
      {"a quoted address", Bare(U"\"a@x\""), false, std::nullopt, "", "an E-Mail address with a quote"},
      {"nothing before the @", Bare(U"@example.org"), false, std::nullopt, "", "with nothing before the @"},
      {"nothing after the @", Link(U"mailto:a@"), false, std::nullopt, "", "with nothing after the @"},
      {"a quoted local part", Bare(U"\"john doe, jr\"@example.org"), false, Category::Email,
       "\"john doe, jr\"@example.org", ""},
      {"a named E-Mail category", In(Category::Email, U"Given Family"), false, std::nullopt, "",
       "an E-Mail address without @, which the Add form refuses; an E-Mail address with a space, which no address "
       "has"},
      {"a description at the limit", Bare(U"http://x", Repeat(55)), false, Category::Www, "x", ""},
      {"a description past the limit", Bare(U"http://x", Repeat(56)), false, std::nullopt, "",
       "a description of 56 characters: the Add form takes 55"},
      {"a refusal of the reader", [] {
         // Without the reader's refusal this address would be a valid E-Mail entry, so the row
         // shows that the reader's reason alone is enough to refuse it.
         ReadEntry entry = Bare(U"x@y");
         entry.refusal = "a card without EMAIL";
         return entry;
       }(), false, std::nullopt, "", "a card without EMAIL"},
  };
  // Each category's address limit, counted in characters after its prefix.
  for (Category category : kAllCategories) {
    const CategoryStorage& storage = StorageOf(category);
    // Widens the prefix character by character, which is right as long as prefixes are plain
    // ASCII.
    const std::u32string prefix(storage.addressPrefix.begin(), storage.addressPrefix.end());
    const std::size_t limit = static_cast<std::size_t>(storage.addressLimit);
    // A category that needs an @ gets one here, so that the rows below test length and nothing
    // else. These two characters count towards the limit and are taken off the filler.
    const std::u32string at = storage.addressNeedsAt ? U"@y" : U"";
    // Two-byte characters count as one each.
    const std::u32string longest = std::u32string(limit - at.size(), U'\u00E9') + at;
    cases.push_back({"at the limit of " + std::string(storage.dataFile), Bare(prefix + longest), false, category,
                     std::string(limit - at.size(), '\x82') + (at.empty() ? "" : "@y"), ""});
    // The extra x goes between the prefix and the longest address, so both the prefix and the
    // closing "@y" stay intact and length is the one reason to refuse. For a limit of 48 the
    // message speaks of 49 characters.
    cases.push_back({"past the limit of " + std::string(storage.dataFile), Bare(prefix + U"x" + longest), false,
                     std::nullopt, "",
                     "an address of " + std::to_string(limit + 1) + " characters: the Add form of " +
                         std::string(storage.title) + " takes " + std::to_string(limit)});
  }
  return cases;
}

TEST(EntryRulesTest, StoresWhatTheAddFormTakesAndRefusesTheRestWithTheReason) {
  // The loop keeps the returned vector alive until it ends, so the reference to each row stays
  // valid.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Admission admission = Admit(c.entry, {.httpsAsHttp = c.httpsAsHttp});
    // The refusal is printed on a mismatch, which shows why an entry expected to be stored was
    // turned away.
    EXPECT_EQ(admission.category, c.category) << admission.refusal;
    if (c.category) {
      EXPECT_EQ(admission.record.Address(), c.stored);
      EXPECT_EQ(admission.refusal, "");
    } else {
      // A search and not a comparison, since a row gives just the telling part of a message and an
      // entry may be refused for several reasons at once.
      EXPECT_NE(admission.refusal.find(c.refusal), std::string::npos) << admission.refusal;
    }
  }
}

// Compares the whole message, and so fixes the order of the reasons too: the link, the characters
// of the address, those of the description, then the two lengths, joined by "; ".
TEST(EntryRulesTest, ARefusalGivesEveryReasonThatApplies) {
  ReadEntry entry = Bare(U"https://ex\u2014ample.org/" + Repeat(40), U"5 \u20AC, \u2022 " + Repeat(52));
  EXPECT_EQ(Admit(entry).refusal,
            "an https link: WWW entries begin with http:// (--https-as-http stores it under http://); the address "
            "holds U+2014 (\u2014), which code page 437 lacks; the description holds U+20AC (\u20AC), which code "
            "page 437 lacks; the description holds U+2022 (\u2022), code 7, for which the screen rings the bell; an "
            "address of 53 characters: the Add form of World Wide Web Sites takes 48 after http://; a description of "
            "59 characters: the Add form takes 55");
  // The reader's reason, and what the description has against it.
  entry = Bare(U"", U"\u2603");
  // The reader's reason stands in for the checks of the address: the empty address is not reported
  // as well, but the description is still examined.
  entry.refusal = "a card without EMAIL";
  EXPECT_EQ(Admit(entry).refusal,
            "a card without EMAIL; the description holds U+2603 (\u2603), which code page 437 lacks");
}

// An address longer than its reader keeps is refused for its length; what
// only the characters past the cut could show ("@" there) is not guessed.
TEST(EntryRulesTest, AnAddressCutByItsReaderIsRefusedForItsLengthAlone) {
  // The title and the limit come from the storage data, so this text follows a change there.
  const std::string tooLong = "an address of 5000 characters: the Add form of " +
                              std::string(StorageOf(Category::Email).title) + " takes " +
                              std::to_string(StorageOf(Category::Email).addressLimit);
  // Both texts fill what a reader keeps. Taken as complete, the first would lack an @ and the
  // second would have nothing after it; since the rest of the address is unknown, neither may be
  // reported.
  for (const std::u32string& held : {Repeat(kHeldCharacters), Repeat(kHeldCharacters - 1) + U"@"}) {
    ReadEntry entry = In(Category::Email, held);
    // The true length travels beside the shortened text, and the message has to quote this number
    // and not the length of what was kept.
    entry.addressLength = 5000;
    EXPECT_EQ(Admit(entry).refusal, tooLong);
  }
  // What the characters kept do show is said.
  ReadEntry spaced = In(Category::Email, U"a b" + Repeat(kHeldCharacters - 3));
  spaced.addressLength = 5000;
  EXPECT_EQ(Admit(spaced).refusal, tooLong + "; an E-Mail address with a space, which no address has");
}

TEST(EntryRulesTest, ApproximatingStoresLookAlikesAndSaysWhichWithinTheLimits) {
  const ReadEntry entry = Bare(U"http://caf\u00E9.example/\u2013x", U"News \u2022 Caf\u00E9 \u2014 \u201Cbest\u201D \u20AC5\u2026");
  // Shows that the entry is refused without the option, so the success below is due to the
  // look-alikes.
  EXPECT_NE(Admit(entry).refusal, "");
  Admission admission = Admit(entry, {.approximate = true});
  // Stops the test here on a refusal, since the record and the look-alikes checked below would
  // then mean nothing.
  ASSERT_EQ(admission.category, Category::Www) << admission.refusal;
  EXPECT_EQ(admission.record.Address(), "caf\x82.example/-x");
  // The bullet becomes byte 0xF9, not code 7, so the screen has no bell to ring. One character may
  // turn into several: the euro sign gives "EUR" and the ellipsis three dots.
  EXPECT_EQ(admission.record.Description(), "News \xF9 Caf\x82 - \"best\" EUR5...");
  // The order is that of the text, address before description. U+00E9 is not listed because code
  // page 437 has it and nothing was replaced.
  EXPECT_EQ(admission.lookAlikes, (std::vector<std::pair<char32_t, std::string>>{{U'\u2013', "-"},
                                                                                 {U'\u2022', "\xF9"},
                                                                                 {U'\u2014', "-"},
                                                                                 {U'\u201C', "\""},
                                                                                 {U'\u201D', "\""},
                                                                                 {U'\u20AC', "EUR"},
                                                                                 {U'\u2026', "..."}}));
  // What has no look-alike is refused as without the option, and so is
  // an entry that the look-alikes make too long.
  admission = Admit(Bare(U"http://x", U"\u2603 \u2014"), {.approximate = true});
  EXPECT_EQ(admission.refusal, "the description holds U+2603 (\u2603), which code page 437 lacks");
  // The dash beside the snowman does have a look-alike, yet a refused entry reports none, as
  // nothing of it was stored.
  EXPECT_TRUE(admission.lookAlikes.empty());
  // The limit applies after replacement: 53 characters and an ellipsis make 54, which would fit,
  // but the three dots bring it to 56.
  admission = Admit(Bare(U"http://x", Repeat(53) + U"\u2026"), {.approximate = true});
  EXPECT_EQ(admission.refusal, "a description of 56 characters: the Add form takes 55");
}

// Splitting is a step before Admit: it yields whole entries that still carry the mailto: prefix,
// with the description copied to each one.
TEST(EntryRulesTest, AMailtoLinkIsAnEntryForEachOfItsAddresses) {
  struct Case {
    ReadEntry entry;
    std::vector<std::u32string> addresses;
    std::string refusal;
  };
  // The rows show that "to" fields add addresses in whatever case they are written, while cc and
  // subject are dropped. Escapes are decoded as UTF-8, so %C3%A4 becomes one character; %FF is not
  // valid UTF-8, so that link stays as written and carries a refusal.
  const Case cases[] = {
      {Link(U"mailto:info@example.com?subject=Hi"), {U"mailto:info@example.com"}, ""},
      {Link(U"mailto:j%2Edoe@example.org"), {U"mailto:j.doe@example.org"}, ""},
      {Link(U"MAILTO:a@x,b@y"), {U"mailto:a@x", U"mailto:b@y"}, ""},
      {Bare(U"mailto:a@x?cc=c@z&To=b@y,%C3%A4@z"), {U"mailto:a@x", U"mailto:b@y", U"mailto:\u00E4@z"}, ""},
      {Link(U"mailto:?subject=none"), {U"mailto:"}, ""},
      {Link(U"mailto:%FF@x"), {U"mailto:%FF@x"}, "a mailto: link whose %-escapes give no UTF-8"},
      // A category's own address is as typed, and other links are theirs.
      {In(Category::Email, U"mailto:a@x,b@y"), {U"mailto:a@x,b@y"}, ""},
      {Bare(U"http://a/?b=1,2"), {U"http://a/?b=1,2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8Of(c.entry.address));
    std::vector<std::u32string> addresses;
    for (const ReadEntry& entry : OneEntryPerAddress(c.entry)) {
      addresses.push_back(entry.address);
      EXPECT_EQ(entry.description, c.entry.description);
      EXPECT_EQ(entry.refusal, c.refusal);
    }
    // Comparing the collected list also checks the number and order of the entries, which the
    // checks inside the loop would miss if too few came back.
    EXPECT_EQ(addresses, c.addresses);
  }
  // A link without addresses still gives one entry, so it is refused with a reason instead of
  // vanishing without notice.
  EXPECT_EQ(Admit(OneEntryPerAddress(Link(U"mailto:?subject=none"))[0]).refusal, "an empty address");
}

TEST(EntryRulesTest, EachEntryAdmittedInTurnIsItsOwnRecordByteForByte) {
  // Long texts, then short ones, with a character outside printable ASCII
  // at each place of the first blocks the reading looks at at once, and
  // the edges of printable ASCII: nothing of an entry before is left in a
  // record.
  struct Case {
    std::u32string address, description;
    std::string storedAddress, storedDescription;
  };
  // The first row fills both texts to their limits and the next is nearly empty, so bytes left
  // over from the long one would show up in the short one.
  std::vector<Case> cases = {
      {U"http://" + Repeat(48), Repeat(55), std::string(48, 'x'), std::string(55, 'x')},
      {U"http://a", U"", "a", ""},
      {U"http://~ ~", U" ~", "~ ~", " ~"},
  };
  // Positions at the start and on both sides of 8 and 16. The description has 20 characters, so
  // the highest index, 17, is still inside it.
  for (std::size_t at : {0, 1, 7, 8, 9, 15, 16, 17}) {
    std::u32string description = Repeat(20);
    description[at] = U'\u00E9';
    std::string stored(20, 'x');
    stored[at] = '\x82';
    // The address grows with the position too, from 1 to 18 characters, so its length also falls
    // on different sides of 8 and 16.
    cases.push_back({U"http://b" + Repeat(at), description, "b" + std::string(at, 'x'), stored});
  }
  cases.push_back({U"http://c", U"d", "c", "d"});
  // The order of the rows matters, because the test is about what one call to Admit might leave
  // behind for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8Of(c.description));
    const Admission admission = Admit(Bare(c.address, c.description));
    ASSERT_EQ(admission.category, Category::Www) << admission.refusal;
    // Starts as all zeros, so the bytes after each text are expected to be zero as well.
    AddressRecord::Bytes expected{};
    // Each text is preceded by its length in one byte: the address has its length at 0 and its
    // text from 1, the description its length at 71 and its text from 72. For "c" and "d", bytes 0
    // and 71 are 1, byte 1 is 'c' and byte 72 is 'd'.
    expected[0] = static_cast<std::uint8_t>(c.storedAddress.size());
    std::copy(c.storedAddress.begin(), c.storedAddress.end(), expected.begin() + 1);
    expected[71] = static_cast<std::uint8_t>(c.storedDescription.size());
    std::copy(c.storedDescription.begin(), c.storedDescription.end(), expected.begin() + 72);
    // The whole record is compared, including the bytes past the stated lengths, which reading the
    // texts back would not reveal.
    EXPECT_EQ(admission.record.Stored(), expected);
  }
}

// The mark tells what happened to this entry, not that the option was on: an http link admitted
// with the same option stays unmarked.
TEST(EntryRulesTest, AnHttpsLinkStoredUnderHttpIsMarked) {
  EXPECT_TRUE(Admit(Bare(U"https://x"), {.httpsAsHttp = true}).httpsMadeHttp);
  EXPECT_FALSE(Admit(Bare(U"http://x"), {.httpsAsHttp = true}).httpsMadeHttp);
}

}  // namespace
}  // namespace orbilex
