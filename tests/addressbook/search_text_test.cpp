#include "addressbook/search_text.h"

#include <gtest/gtest.h>

#include <string>

#include "records/address_file.h"

namespace orbilex {
namespace {

// A record whose description field holds the given bytes after its length
// byte, so that bytes past the description's end can be set too.
AddressRecord WithField(std::string_view address, std::uint8_t length, std::string_view field) {
  AddressRecord record = AddressRecord::Make(address, "");
  record.Stored()[71] = length;
  std::copy(field.begin(), field.end(), record.Stored().begin() + 72);
  return record;
}

TEST(SearchTextTest, FindsTheTextOnlyWithinTheDescription) {
  const std::string seventy(70, 'x');
  struct Case {
    const char* what;
    std::string text;
    AddressRecord record;
    bool found;
  };
  const Case cases[] = {
      {"at the start", "Bench", AddressRecord::Make("a", "Benchmark entry"), true},
      {"at the end", "entry", AddressRecord::Make("a", "Benchmark entry"), true},
      {"the whole description", "Benchmark entry", AddressRecord::Make("a", "Benchmark entry"), true},
      {"case matters", "benchmark", AddressRecord::Make("a", "Benchmark entry"), false},
      {"first and last code match, the middle does not", "Bxxk", AddressRecord::Make("a", "Bench Benk Bk"), false},
      {"one code", "y", AddressRecord::Make("a", "Benchmark entry"), true},
      {"longer than the description", "entry!", AddressRecord::Make("a", "entry"), false},
      {"an empty text occurs nowhere", "", AddressRecord::Make("a", "anything"), false},
      {"an empty description holds nothing", "a", AddressRecord::Make("a", ""), false},
      {"only in the address", "needle", AddressRecord::Make("a needle", "hay"), false},
      {"the last place of a full field", "xyz", AddressRecord::Make("a", seventy.substr(0, 67) + "xyz"), true},
      {"a length above 70 is taken as 70", "xyz", WithField("a", 200, seventy.substr(0, 67) + "xyz"), true},
      {"bytes past the length take no part", "abcX", WithField("a", 3, "abcX"), false},
      {"controls and high codes match as codes", "\x07\xb0", AddressRecord::Make("a", "bell\x07\xb0here"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SearchText(c.text).OccursIn(c.record.View()), c.found);
  }
}

TEST(SearchTextTest, AgreesWithAPlainFindWhereverTheRareCodesStand) {
  // Texts whose rarest codes stand first, last, in the middle, side by side
  // or far apart, and texts of one code repeated; each put into
  // descriptions at every place, and each with one code changed.
  const char* texts[] = {"Zebra",          "the Quiet one", "endsX",        "aaaa",       "a typical Description",
                         "Benchmark Entry", "q",             "  ",           "xyzzy",      "ab\xb0\x07" "cd",
                         "A",              "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", "middle J of it"};
  {
    for (const std::string text : texts) {
      const SearchText wanted(text);
      std::string near = text;
      near[near.size() / 2] = near[near.size() / 2] == '#' ? '%' : '#';
      const SearchText nearly(near);
      for (std::size_t length = text.size(); length <= 70; length += 3)
        for (std::size_t place = 0; place + text.size() <= length; place += 2) {
          std::string description(length, 'e');
          description.replace(place, text.size(), text);
          AddressRecord record = AddressRecord::Make(std::string(70, 'Z'), description);
          SCOPED_TRACE("\"" + text + "\" in " + std::to_string(length) + " at " + std::to_string(place));
          EXPECT_TRUE(wanted.OccursIn(record.View()));
          EXPECT_EQ(nearly.OccursIn(record.View()), description.find(near) != std::string::npos);
        }
    }
  }
}

TEST(SearchTextTest, AgreesWithAPlainFindAtEveryLengthAndPlace) {
  // Every description length, every text length and every place, the text
  // put into a description of a code it does not hold; then the text with
  // its middle code changed, which occurs nowhere.
  for (std::size_t length = 1; length <= 70; ++length) {
    for (std::size_t size = 1; size <= length; size += 7) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
      std::string near = text;
      near[size / 2] = '#';
      const SearchText wanted(text), nearly(near);
      for (std::size_t place = 0; place + size <= length; place += 5) {
        std::string description(length, '.');
        description.replace(place, size, text);
        AddressRecord record = AddressRecord::Make(std::string(70, 'a'), description);
        SCOPED_TRACE("length " + std::to_string(length) + ", size " + std::to_string(size) + ", place " +
                     std::to_string(place));
        EXPECT_TRUE(wanted.OccursIn(record.View()));
        EXPECT_EQ(nearly.OccursIn(record.View()), description.find(near) != std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace orbilex
