// The readers take their input a piece at a time: whatever the pieces it
// comes in, down to a byte at a time, each gives the same entries and the
// same error; a text longer than a reader keeps is cut, its whole length
// kept; and an input is never held whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "exchange/exchange_format.h"
#include "exchange/exchange_text.h"
#include "exchange_files.h"

namespace orbilex {
namespace {

// All that the reader gives, entry by entry, then its error.
std::vector<std::string> Everything(ExchangeFormat format, ByteSource& source) {
  std::vector<std::string> lines;
  // Each entry becomes one line holding its place, both texts with their whole lengths, its link
  // mark, its category as a number or "-", and its refusal. Comparing two such lists therefore
  // compares all of these at once. The lengths are written beside the texts because a cut text
  // alone would look the same whatever was lost from it.
  const StreamResult result = ReadEntries(format, source, [&lines](ReadEntry&& entry) {
    lines.push_back(std::to_string(entry.line) + ": " + Utf8Of(entry.address) + " (" +
                    std::to_string(entry.addressLength) + ") | " + Utf8Of(entry.description) + " (" +
                    std::to_string(entry.descriptionLength) + ") " + (entry.link ? "link " : "") +
                    (entry.category ? std::to_string(static_cast<int>(*entry.category)) : "-") + " " + entry.refusal);
  });
  // The error comes last, after the entries read before it, so a reader that stops one entry
  // sooner or later gives another list even when its error is the same.
  if (result.error)
    lines.push_back("error " + std::to_string(result.error->line) + ":" + std::to_string(result.error->column) + ": " +
                    result.error->message);
  return lines;
}

// The expected list comes from the same reader given the bytes whole, so this test says nothing of
// what the entries should be, only that the cuts between pieces leave them alone.
TEST(StreamedReadersTest, ThePiecesAnInputComesInChangeNothing) {
  struct Case {
    ExchangeFormat format;
    std::string bytes;
  };
  // Longer than a reader keeps: the test of long texts below sees 1500 characters cut already.
  // Cutting and counting are thus also tried across pieces.
  const std::string longText(3000, 'x');
  // The written inputs put sequences of several bytes where a cut can split them: line ends of two
  // bytes, characters of two to four, escapes, character references, soft breaks and folded lines.
  // Several stop in the middle of something, such as an open comment, a lone \r or a bad byte,
  // since the end of the input must also be met alike.
  const Case cases[] = {
      {ExchangeFormat::Html, FileBytes("firefox_bookmarks.html")},
      {ExchangeFormat::Html, FileBytes("hand_written_bookmarks.html")},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<A HREF=\"http://a/&amp;b\">T&eacute;\r\n  x</A>"
                             "<A HREF=x>&#128512;&#x1F600</a><!-- open"},
      {ExchangeFormat::Vcard, FileBytes("several_cards.vcf")},
      {ExchangeFormat::Vcard, "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:J=C3=\r\n=A9r=\r\n\r\n"
                              "\xC3\xB4me\r\nN:Doe;John\r\n  ;;\r\nEMAIL;CHARSET=ISO-8859-1:j\xE9@x\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nEMAIL;ENCODING=B:YUBi\r\n LmM=\r\nEND:VCARD\r"},
      {ExchangeFormat::Csv, FileBytes("quotes_commas_lines.csv")},
      {ExchangeFormat::Csv, FileBytes("thunderbird_address_book.csv")},
      {ExchangeFormat::Csv, FileBytes("address_book_without_header.csv")},
      {ExchangeFormat::Csv, "address,description\r\n\"http://a/\r\nb\",\"" + longText + "\"\r\n\r\nhttp://c/,\xC3\xA9\r"},
      {ExchangeFormat::Json, "{\"address\":\"http://a/\\u00e9\\ud83d\\ude00\",\"description\":\"" + longText +
                                 "\"}\r\n  \r\n{\"address\":\"x@y\",\"category\":\"email\",\"n\":[1,{\"a\":null}]}\n"
                                 "{\"address\":\"z\" x"},
      {ExchangeFormat::Tsv, "\xEF\xBB\xBFhttp://a/\\t\\\\b\tD\\e\\\r\nftp://\xE2\x82\xAC/\r\n\r\n\\\n" + longText +
                                "\t" + longText + "\nlast\r"},
      {ExchangeFormat::Tsv, "http://a/\tb\nhttp://c/\td\te\n\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormatName(c.format)) + ": " + c.bytes.substr(0, 60));
    ByteSource whole = ByteSource::OfBytes(c.bytes);
    const std::vector<std::string> expected = Everything(c.format, whole);
    // Two empty lists would be equal as well, so an input that gave neither an entry nor an error
    // would prove nothing.
    EXPECT_FALSE(expected.empty());
    // Pieces of 1 put a cut between all neighbouring bytes, so \r\n and the three bytes of the
    // euro sign are always split. Pieces of 2 and 3 move the cuts, so that a sequence is also met
    // partly whole.
    for (std::size_t piece : {1, 2, 3, 65536}) {
      // A reading uses its source up, so each one starts from a source of its own.
      ByteSource pieces = ByteSource::OfBytesInPieces(c.bytes, piece);
      EXPECT_EQ(Everything(c.format, pieces), expected) << "pieces of " << piece;
    }
  }
}

TEST(StreamedReadersTest, EachEntryIsWholeItselfWhetherTheOneBeforeWasKeptOrMovedAway) {
  // A reader may hand on the same entry again and again: one taker keeps
  // nothing of it, another moves every second one away. Either way each
  // entry holds its own texts, a long one before a short one included.
  struct Case {
    ExchangeFormat format;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const std::string longText(40, 'l');
  const Case cases[] = {
      {ExchangeFormat::Tsv, "http://" + longText + "\t" + longText + "\nhttp://s\n\nmailto:a@x\td\nhttp://t\tu\n",
       {"1: http://" + longText + " | " + longText, "2: http://s | ", "4: mailto:a@x | d", "5: http://t | u"}},
      {ExchangeFormat::Vcard,
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + longText + "\r\nEMAIL:" + longText + "@x\r\nEMAIL:b@y\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:S\\, t\r\nEMAIL:c@z\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:d@w\r\nEND:VCARD\r\n",
       {"4: " + longText + "@x | " + longText, "5: b@y | " + longText, "10: c@z | S, t", "14: d@w | "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (const bool moving : {false, true}) {
      std::vector<std::string> entries;
      ByteSource source = ByteSource::OfBytes(c.bytes);
      const StreamResult result = ReadEntries(c.format, source, [&](ReadEntry&& entry) {
        entries.push_back(std::to_string(entry.line) + ": " + Utf8Of(entry.address) + " | " + Utf8Of(entry.description));
        // No text here is long enough to be cut, so a length that differs from the size would be
        // one left from another entry.
        EXPECT_EQ(entry.addressLength, entry.address.size());
        EXPECT_EQ(entry.descriptionLength, entry.description.size());
        // The size is odd after the first and third entries, which are then moved out once their
        // texts are noted. The named entry binds without moving, so it is the construction of gone
        // that empties it. In the first vCard both EMAILs share one FN: the second must still show
        // it after the first entry's description has been taken.
        if (moving && entries.size() % 2 == 1) ReadEntry gone = std::move(entry);
      });
      EXPECT_FALSE(result.error);
      EXPECT_EQ(entries, c.entries) << (moving ? "moving" : "keeping");
    }
  }
}

TEST(StreamedReadersTest, ALongTextIsCutWithItsWholeLengthKept) {
  const std::string address = "http://a.example/" + std::string(5000, 'p');
  // The last character takes two bytes, so the text is 2002 bytes but 2001 characters, and a
  // length counted in bytes would fail.
  const std::string description = std::string(2000, 'd') + "\xC3\xA9";  // counted in characters
  struct Case {
    ExchangeFormat format;
    std::string bytes;
  };
  const Case cases[] = {
      {ExchangeFormat::Tsv, address + "\t" + description + "\n"},
      {ExchangeFormat::Csv, "address,description\n" + address + "," + description + "\n"},
      {ExchangeFormat::Json, "{\"address\":\"" + address + "\",\"description\":\"" + description + "\"}\n"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1><A HREF=\"" + address + "\">" + description + "</A>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    const ReadResult result = ReadEntries(c.format, c.bytes);
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.entries.size(), 1u);
    const ReadEntry& entry = result.entries[0];
    // Cutting the expected text by bytes is right here because the part that is kept is plain
    // ASCII: the one longer character of the description lies far beyond the cut.
    EXPECT_EQ(Utf8Of(entry.address), address.substr(0, kHeldCharacters));
    EXPECT_EQ(entry.addressLength, address.size());
    EXPECT_EQ(Utf8Of(entry.description), description.substr(0, kHeldCharacters));
    EXPECT_EQ(entry.descriptionLength, 2001u);
  }
  // vCard counts its escapes as what they stand for, by the card's version.
  const std::string card = "BEGIN:VCARD\nFN:" + std::string(1500, 'n') + "\\,\\,\nEMAIL:" + std::string(1500, 'e') +
                           "@x\nVERSION:3.0\nEND:VCARD\n";
  // The version stands after the texts, so how their escapes count is known only once they have
  // been passed, cut or not. The FN is 1500 letters and two escaped commas: 1502 characters,
  // though 1504 are written. The address is 1500 letters and "@x", also 1502.
  const ReadResult vcard = ReadEntries(ExchangeFormat::Vcard, card);
  ASSERT_FALSE(vcard.error);
  ASSERT_EQ(vcard.entries.size(), 1u);
  EXPECT_EQ(vcard.entries[0].description, std::u32string(kHeldCharacters, U'n'));
  EXPECT_EQ(vcard.entries[0].descriptionLength, 1502u);
  EXPECT_EQ(vcard.entries[0].addressLength, 1502u);

  // So are the EMAILs of a card of more than a reader keeps in memory.
  std::string many = "BEGIN:VCARD\nFN:Many\n";
  for (int i = 0; i < 100; ++i) many += "EMAIL:" + std::to_string(i) + "@x\n";
  many += "EMAIL:" + std::string(1500, 'e') + "\\,\\,@x\nVERSION:3.0\nEND:VCARD\n";
  const ReadResult manyRead = ReadEntries(ExchangeFormat::Vcard, many);
  ASSERT_FALSE(manyRead.error);
  ASSERT_EQ(manyRead.entries.size(), 101u);
  EXPECT_EQ(Utf8Of(manyRead.entries[99].address), "99@x");
  EXPECT_EQ(manyRead.entries[99].line, 102);
  EXPECT_EQ(manyRead.entries[100].address, std::u32string(kHeldCharacters, U'e'));
  // 1500 letters, two commas and "@x" make 1504. With the backslashes counted it would be 1506.
  EXPECT_EQ(manyRead.entries[100].addressLength, 1504u);
  EXPECT_EQ(Utf8Of(manyRead.entries[100].description), "Many");
}

TEST(StreamedReadersTest, ANumericReferenceIsReadWhateverItsLength) {
  const std::string zeros(5000, '0');
  // Hexadecimal 41 and decimal 65 are both "A", and 5000 leading zeros must change neither. The
  // references in the address and at the end of the description have no semicolon: the closing
  // quote and the tag end them.
  const ReadResult result = ReadEntries(
      ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1><A HREF=\"http://a/&#x" + zeros + "41\">&#" + zeros +
                                "65;&#" + zeros + "99999999</A>");
  ASSERT_FALSE(result.error);
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(result.entries[0].address, U"http://a/A");
  EXPECT_EQ(result.entries[0].description, U"A");
  // 99999999 is beyond the last Unicode character, so it adds nothing to the description and the
  // entry is handed on with a refusal. The message quotes only the first characters of the
  // reference, and the cut comes while it is still in the zeros.
  EXPECT_EQ(result.entries[0].refusal,
            "the description holds " + ("&#" + zeros).substr(0, kHeldCharacters) + ", which stands for no character");
}

TEST(StreamedReadersTest, AFailedReadEndsTheReadingWithItsError) {
  // Linux lets a directory be opened for reading but fails the read itself with EISDIR, which
  // gives a read error without a broken disk. The one descriptor serves all the formats and is
  // closed by the test after the last.
  const int directory = ::open(ORBILEX_EXCHANGE_FILES, O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  for (ExchangeFormat format : {ExchangeFormat::Tsv, ExchangeFormat::Csv, ExchangeFormat::Html, ExchangeFormat::Vcard,
                                ExchangeFormat::Json}) {
    ByteSource source = ByteSource::OfFile(directory);
    // The failure is told as a system error and not as a format error: what was read before it,
    // here nothing, must not be blamed for being cut short. An entry handed on would fail the
    // test.
    const StreamResult result = ReadEntries(format, source, [](ReadEntry&&) { ADD_FAILURE(); });
    EXPECT_EQ(result.systemError, EISDIR) << FormatName(format);
    EXPECT_FALSE(result.error) << FormatName(format);
  }
  ::close(directory);
}

TEST(StreamedReadersTest, TheFormatIsToldFromTheFirstBytesOfALongInput) {
  // A table of other columns: its lines cut short at the end of the bytes
  // looked at, a quoted field among them.
  std::string table;
  // Twice the bytes looked at, so that the cut version below really ends inside the table,
  // wherever in a line or a quoted field that falls.
  for (int i = 0; table.size() < 2 * kDetectBytes; ++i)
    table += "Name " + std::to_string(i) + ",n" + std::to_string(i) + "@example.org,\"two\nlines\"\n";
  EXPECT_EQ(DetectFormat(table), ExchangeFormat::Csv);
  EXPECT_EQ(DetectFormat(std::string_view(table).substr(0, kDetectBytes)), ExchangeFormat::Csv);
  std::string links;
  while (links.size() < 2 * kDetectBytes) links += "http://a.example/,b\n";
  // A comma in each line does not make it CSV: lines that begin with a link are told as TSV.
  EXPECT_EQ(DetectFormat(links), ExchangeFormat::Tsv);
}

}  // namespace
}  // namespace orbilex
