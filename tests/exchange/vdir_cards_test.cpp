// A vdir's card files as the sync reads and edits them: an EMAIL leaves a
// card with its folded lines and every other byte stays; the card the sync
// writes reads back as its entry; and what a card gives and refuses.
#include "exchange/vdir_cards.h"

#include <gtest/gtest.h>

#include "exchange/exchange_text.h"

namespace orbilex {
namespace {

// A card as a phone writes it: groups, parameters, a folded NOTE, a photo
// in base64 over several lines, LF line ends for some lines.
const std::string kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone//EN\r\n"
    "FN:Jane Doe\r\n"
    "N:Doe;Jane;;;\r\n"
    "item1.EMAIL;TYPE=INTERNET:jane@example.org\r\n"
    "item1.X-ABLabel:work\r\n"
    "EMAIL;TYPE=HOME:jane.doe@home.example\r\n"
    " .more\r\n"
    "TEL;TYPE=CELL:+1 555 0100\n"
    "NOTE:a note that goes on\r\n"
    "  over two lines\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n"
    " SkZJRgAB\r\n"
    "END:VCARD\r\n";

std::vector<long> LinesOf(const CardReading& reading, std::string_view address) {
  std::vector<long> lines;
  for (const CardEntry& entry : reading.entries)
    if (entry.record.Address() == address) lines.push_back(entry.line);
  return lines;
}

TEST(VdirCardsTest, AnEmailLeavesWithItsFoldedLinesAndEveryOtherByteStays) {
  const CardReading reading = ReadCard(kPhoneCard, {});
  ASSERT_FALSE(reading.error);
  ASSERT_EQ(reading.entries.size(), 2u);
  struct Case {
    std::string address;
    std::string without;  // the lines that leave the card
  };
  const std::vector<Case> cases = {
      {"jane@example.org", "item1.EMAIL;TYPE=INTERNET:jane@example.org\r\n"},
      {"jane.doe@home.example.more", "EMAIL;TYPE=HOME:jane.doe@home.example\r\n .more\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    const std::vector<long> lines = LinesOf(reading, test.address);
    ASSERT_EQ(lines.size(), 1u);
    std::string expected = kPhoneCard;
    expected.erase(expected.find(test.without), test.without.size());
    const std::string edited = WithoutLines(kPhoneCard, lines);
    EXPECT_EQ(edited, expected);
    const CardReading left = ReadCard(edited, {});
    ASSERT_EQ(left.entries.size(), 1u);
    EXPECT_NE(left.entries.front().record.Address(), test.address);
    EXPECT_FALSE(HoldsOnlyTheEssentials(edited));
  }
}

// An EMAIL whose head is folded, in its name or in its parameters, leaves
// with every line the reader took for it.
TEST(VdirCardsTest, AnEmailWithAFoldedHeadLeavesWhole) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\n"
      "EM\r\n AIL:a@example.org\r\n"
      "EMAIL;ENCODING=QUOTED-\r\n PRINTABLE:b=40=\r\nexample.org\r\n"
      "END:VCARD\r\n";
  const CardReading reading = ReadCard(card, {});
  ASSERT_FALSE(reading.error);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a@example.org", "EM\r\n AIL:a@example.org\r\n"},
      {"b@example.org", "EMAIL;ENCODING=QUOTED-\r\n PRINTABLE:b=40=\r\nexample.org\r\n"},
  };
  for (const auto& [address, without] : cases) {
    SCOPED_TRACE(address);
    const std::vector<long> lines = LinesOf(reading, address);
    ASSERT_EQ(lines.size(), 1u);
    std::string expected = card;
    expected.erase(expected.find(without), without.size());
    EXPECT_EQ(WithoutLines(card, lines), expected);
  }
}

TEST(VdirCardsTest, TellsACardOfNothingButWhatTheSyncWrites) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x\r\nFN:A\r\nEND:VCARD\r\n", true},
      {"BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane\nFN:Jane\n  folded\nEND:VCARD\n", true},
      {"\xEF\xBB\xBF" "begin:vcard\r\nversion:4.0\r\nfn:A\r\n\r\nend:vcard\r\n", true},
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL:1\r\nEND:VCARD\r\n", false},
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nX-PHONETIC:a\r\nEND:VCARD\r\n", false},
      {"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n", false},
      // A quoted-printable value's soft break goes on in a line of its own.
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nEMAIL;ENCODING=QUOTED-PRINTABLE:a=40=\r\nexample.org\r\nEND:VCARD\r\n", true},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb\r\nEND:VCARD\r\n", false},
      // A head folded anywhere is one head, its name included.
      {"BEGIN:VCARD\r\nEM\r\n AIL:a@example.org\r\nEND:VCARD\r\n", true},
      {"BEGIN:VCARD\r\nEMAIL:a@example.org\r\nNO\r\n TE:x\r\nEND:VCARD\r\n", false},
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nEMAIL;ENCODING=QUOTED-\r\n PRINTABLE:a=40=\r\nexample.org\r\nEND:VCARD\r\n",
       true},
  };
  for (const auto& [card, essentials] : cases) {
    SCOPED_TRACE(card);
    EXPECT_EQ(HoldsOnlyTheEssentials(card), essentials);
  }
}

TEST(VdirCardsTest, ANewCardReadsBackAsItsEntryAndEachTwinHasAnotherName) {
  const AddressRecord entry = AddressRecord::Make("j.doe@example.org", "Jane \x81" "ber; Doe");  // ü in code page 437
  const std::string card = NewCardBytes(entry.View(), 0);
  EXPECT_TRUE(card.starts_with("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:")) << card;
  EXPECT_NE(card.find("\r\nFN:Jane über\\; Doe\r\nEMAIL:j.doe@example.org\r\nEND:VCARD\r\n"), std::string::npos)
      << card;
  const std::vector<AddressRecord> given = ReadCard(card, {}).Records();
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given.front().Stored(), entry.Stored());
  EXPECT_TRUE(HoldsOnlyTheEssentials(card));
  const std::string name = NewCardName(entry.View(), 0);
  EXPECT_TRUE(name.ends_with(".vcf"));
  EXPECT_NE(card.find("UID:urn:uuid:" + name.substr(0, name.size() - 4)), std::string::npos);
  const std::string twin = NewCardName(entry.View(), 1);
  EXPECT_NE(twin, name);
  EXPECT_NE(NewCardBytes(entry.View(), 1).find("UID:urn:uuid:" + twin.substr(0, twin.size() - 4)),
            std::string::npos);
}

TEST(VdirCardsTest, ACardGivesEachAddressOnceAndNamesWhatItRefuses) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Team\r\nEMAIL:a@example.org\r\nEMAIL:x@\r\nEMAIL:a@example.org\r\n"
      "END:VCARD\r\n";
  const CardReading reading = ReadCard(card, {});
  EXPECT_TRUE(reading.Refused());
  ASSERT_EQ(reading.refusals.size(), 1u);
  EXPECT_EQ(reading.refusals.front().line, 5);
  EXPECT_EQ(reading.Records().size(), 1u);
  EXPECT_TRUE(ReadCard("BEGIN:VCARD\r\nFN:A\r\n", {}).error.has_value());
}

// Each address once, in the order of its first EMAIL, for a card of a few
// addresses and for one of many.
TEST(VdirCardsTest, ACardOfManyAddressesGivesEachOnceInItsOrder) {
  for (const int addresses : {3, 40}) {
    std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Many\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < addresses; ++i) {
      const std::string address = "m" + std::to_string(i) + "@example.org";
      card += "EMAIL:" + address + "\r\n";
      // Every other one given twice, the twin further on.
      if (i % 2 == 0) card += "EMAIL:m" + std::to_string(i / 2) + "@example.org\r\n";
      expected.push_back(address);
    }
    card += "END:VCARD\r\n";
    std::vector<std::string> given;
    for (const AddressRecord& record : ReadCard(card, {}).Records()) given.emplace_back(record.Address());
    EXPECT_EQ(given, expected) << addresses << " addresses";
  }
}

}  // namespace
}  // namespace orbilex
