// The import readers take files as other programs write them: bookmark
// files of browsers, vCard files of address books and phones, CSV with
// quotes, commas and line ends in its fields. A file that is not in its
// format is refused with the place where reading stopped.
#include <gtest/gtest.h>


#include "exchange/entry_rules.h"
#include "exchange/exchange_format.h"
#include "exchange/exchange_text.h"
#include "exchange_files.h"

namespace orbilex {
namespace {

// Each entry as "line: address | description", with the reader's refusal
// or, for an entry it passes on, what the import rules make of it; a
// mailto: link of several addresses is an entry for each, as the import
// has it.
std::vector<std::string> Summary(const ReadResult& result) {
  // One string is built for each entry after the split by address, so a link naming two addresses
  // gives two strings with the same line number, as the two "14:" strings of the hand-written
  // bookmarks show.
  std::vector<std::string> lines;
  for (const ReadEntry& read : result.entries)
    for (const ReadEntry& entry : OneEntryPerAddress(read)) {
      // The number is the entry's line in the input file, not its position in the result. Blank
      // lines and header lines therefore show up as gaps in the expected numbers.
      std::string line = std::to_string(entry.line) + ": " + Utf8Of(entry.address) + " | " + Utf8Of(entry.description);
      // Admit is also asked about entries the reader has already refused, and hands the reader's
      // reason back. That is why one call here is enough to show both kinds of refusal.
      const Admission admission = Admit(entry);
      // An empty category is the sign of a refusal. The + binds tighter than the ?:, so the prefix
      // and the reason are joined first and an admitted entry gets nothing appended.
      line += admission.category ? "" : " -- refused, " + admission.refusal;
      lines.push_back(line);
    }
  return lines;
}

// Gives an error of the whole file as "line:column: message", and an empty string when there is
// none, so comparing with "" checks that reading reached the end. Lines and columns count from 1;
// column 0 goes with errors that name only a line, such as "2:0: a card inside a card". Refusals
// of single entries do not appear here, only in Summary.
std::string ErrorOf(const ReadResult& result) {
  if (!result.error) return "";
  return std::to_string(result.error->line) + ":" + std::to_string(result.error->column) + ": " + result.error->message;
}

TEST(FormatReadersTest, ReadsAFirefoxBookmarkFile) {
  const std::string bytes = FileBytes("firefox_bookmarks.html");
  // ReadEntries is told the format and does not work it out here, so detection needs this check of
  // its own on the same bytes.
  EXPECT_EQ(DetectFormat(bytes), ExchangeFormat::Html);
  const ReadResult result = ReadEntries(ExchangeFormat::Html, bytes);
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result),
            (std::vector<std::string>{
                "12: place:parent=menu________&excludeItems=1&maxResults=10 | Recent Tags -- refused, a place: link "
                "fits no category",
                "15: https://support.mozilla.org/products/firefox | Get Help -- refused, an https link: WWW entries "
                "begin with http:// (--https-as-http stores it under http://)",
                "16: http://www.example.com/a?b=1&c=2 | Tom & Jerry's <page>",
                "22: ftp://ftp.example.org/pub/ | FTP \"mirror\" \u263A",
                "23: javascript:void(document.body.style.color='red') | Bookmarklet -- refused, a javascript: link "
                "fits no category",
                "25: mailto:someone@example.org | Write to someone",
                "27: http://example.net/ | Caf\u00E9 & more",
            }));
}

TEST(FormatReadersTest, ReadsAChromeBookmarkFile) {
  const ReadResult result = ReadEntries(ExchangeFormat::Html, FileBytes("chrome_bookmarks.html"));
  EXPECT_EQ(ErrorOf(result), "");
  // One character without a code in code page 437 refuses the whole entry, although its telnet
  // address alone would do. Nothing is put in the dash's place.
  EXPECT_EQ(Summary(result), (std::vector<std::string>{
                                 "11: http://example.com/ | Example Domain",
                                 "14: telnet://towel.blinkenlights.nl | Star Wars \u2014 ASCII -- refused, the "
                                 "description holds U+2014 (\u2014), which code page 437 lacks",
                             }));
}

// As a hand-made file has them: named references of the whole table of
// HTML, with and without their semicolon, numeric ones, a title written
// over two lines, and mailto: links with a query, an escape and two
// addresses.
TEST(FormatReadersTest, ReadsEveryCharacterReferenceAndShowsWhiteSpaceAsABrowserDoes) {
  const ReadResult result = ReadEntries(ExchangeFormat::Html, FileBytes("hand_written_bookmarks.html"));
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result),
            (std::vector<std::string>{
                "4: http://news.example/ | News \u2022 World -- refused, the description holds U+2022 (\u2022), "
                "code 7, for which the screen rings the bell",
                "5: http://dash.example/ | Em \u2014 en \u2013 \u2026 \u2019q\u2018 \u20AC5 -- refused, the "
                "description holds U+2014 (\u2014), U+2013 (\u2013), U+2026 (\u2026), U+2019 (\u2019), U+2018 "
                "(\u2018) and U+20AC (\u20AC), which code page 437 lacks",
                "6: http://greek.example/ | \u03B1 \u03A3 \u2264 \u221E \u2264\u221E\u00B1",
                "7: http://legacy.example/?a=1&copy=2&b=\u00A3 | \u00A3 5 \u00ACit; \u00BD",
                "8: http://nul.example/ | Nothing -- refused, the address holds &#0;, which stands for no character; "
                "the description holds &#0;, which stands for no character",
                "9: http://two.example/ | A title written over two lines",
                "11: http://kept.example/ |  kept  as written ",
                "12: mailto:info@example.com | Info",
                "13: mailto:j.doe@example.org | J. Doe",
                "14: mailto:a@x.example | Both",
                "14: mailto:b@y.example | Both",
            }));
}

TEST(FormatReadersTest, ReadsVcardsOfEveryVersion) {
  const std::string bytes = FileBytes("several_cards.vcf");
  EXPECT_EQ(DetectFormat(bytes), ExchangeFormat::Vcard);
  const ReadResult result = ReadEntries(ExchangeFormat::Vcard, bytes);
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result),
            (std::vector<std::string>{
                // 2.1: quoted-printable in ISO-8859-1 with a soft line break;
                // two EMAILs, both with the card's FN.
                "6: juergen@example.de | J\u00FCrgen M\u00FCller, Stra\u00DFe und Platz",
                "7: jm@example.org | J\u00FCrgen M\u00FCller, Stra\u00DFe und Platz",
                // 3.0: a grouped EMAIL, a folded one, an escaped comma.
                "15: jane@example.com | Dr. Jane Q. Doe, Jr.",
                "17: jane.doe@work.example.com | Dr. Jane Q. Doe, Jr.",
                // 4.0 without FN: the name from N.
                "26: jsmith@example.com | Dr. John Philip Paul Stevenson Jr.",
                "28:  | No Mail -- refused, a card without EMAIL",
                // A base64 FN.
                "36: a@b.example | \u00C4rger",
            }));
}

TEST(FormatReadersTest, ReadsCsvWithQuotesCommasAndLineEndsInItsFields) {
  const std::string bytes = FileBytes("quotes_commas_lines.csv");
  EXPECT_EQ(DetectFormat(bytes), ExchangeFormat::Csv);
  const ReadResult result = ReadEntries(ExchangeFormat::Csv, bytes);
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result), (std::vector<std::string>{
                                 "2: john@example.com | Smith, John",
                                 "3: http://example.com/ | Line one\nLine two -- refused, the description holds a "
                                 "line end (code 10), at which the screen breaks the line",
                                 "5: ftp://ftp.example/ | He said \"hi\"",
                                 "7: telnet://bbs.example | plain",
                                 "8: x@y | name -- refused, no category is named nowhere",
                             }));
  // These look at the reader's own entries, before the import rules. Where the reader reports no
  // category, as for the ftp entry, Admit finds one from the address: Summary above shows that
  // entry admitted.
  EXPECT_EQ(result.entries[0].category, Category::Email);
  EXPECT_EQ(result.entries[2].category, std::nullopt);
}

// Address books write CSV of their own columns, or without a header line:
// the column with the addresses is the address, the display name or the
// first other text the description.
TEST(FormatReadersTest, ReadsAddressBookCsvOfItsOwnColumnsOrNoHeaderLine) {
  const std::string withoutHeader = FileBytes("address_book_without_header.csv");
  EXPECT_EQ(DetectFormat(withoutHeader), ExchangeFormat::Csv);
  // Not const, since the same variable takes the results of the two later files.
  ReadResult result = ReadEntries(ExchangeFormat::Csv, withoutHeader);
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result), (std::vector<std::string>{
                                 "1: given@example.es | Given Family",
                                 "2: ana.ruiz@example.org | Ana Ruiz",
                                 "3: solo@example.net | ",
                                 "4:  | Sin Correo -- refused, no category holds it: it is no http, ftp, telnet or "
                                 "mailto link and no address with @",
                             }));

  const std::string thunderbird = FileBytes("thunderbird_address_book.csv");
  EXPECT_EQ(DetectFormat(thunderbird), ExchangeFormat::Csv);
  result = ReadEntries(ExchangeFormat::Csv, thunderbird);
  EXPECT_EQ(ErrorOf(result), "");
  EXPECT_EQ(Summary(result), (std::vector<std::string>{
                                 "2: jane.doe@example.com | Jane Doe",
                                 "3: john@example.org | John",
                                 "4: support@example.net | Support Desk",
                             }));

  // A list of bookmarks, its columns named as its program likes.
  result = ReadEntries(ExchangeFormat::Csv, "url,title\r\nhttp://x.example/,X\r\n,Y\r\nftp://y.example/,\r\n");
  EXPECT_EQ(ErrorOf(result), "");
  // The row ",Y" lacks an address and is refused, and the row after it lacks only a title and is
  // admitted.
  EXPECT_EQ(Summary(result), (std::vector<std::string>{
                                 "2: http://x.example/ | X",
                                 "3:  | Y -- refused, no category holds it: it is no http, ftp, telnet or mailto "
                                 "link and no address with @",
                                 "4: ftp://y.example/ | ",
                             }));
}

TEST(FormatReadersTest, ReadsJsonLinesAndTsv) {
  const ReadResult json = ReadEntries(
      ExchangeFormat::Json,
      "{\"description\":\"\\u263a \\ud83d\\ude00\",\"extra\":[1,{\"a\":null}],\"address\":\"http://x/\"}\n\n"
      "{\"address\":\"ftp://y\",\"category\":\"ftp\"}\n"
      "{\"address\":7}\n"
      "{\"description\":\"no address\"}\n");
  EXPECT_EQ(ErrorOf(json), "");
  EXPECT_EQ(Summary(json), (std::vector<std::string>{
                               "1: http://x/ | \u263A \U0001F600 -- refused, the description holds U+1F600 "
                               "(\U0001F600), which code page 437 lacks",
                               "3: ftp://y | ",
                               "4:  |  -- refused, a member category, address or description that is no string",
                               "5:  | no address -- refused, no member address",
                           }));

  // After C++ has taken its own escapes, the first line holds \t inside the address, a real TAB as
  // separator, then \\, \n and \q. The first three are decoded, the unknown \q keeps its
  // backslash, and the CR before the LF is dropped.
  const ReadResult tsv = ReadEntries(ExchangeFormat::Tsv, "http://a\\tb\tx\\\\y\\nz\\q\r\n\nftp://only\n");
  EXPECT_EQ(ErrorOf(tsv), "");
  // Only the line end in the description is refused; the tab decoded into the address is let
  // through. A line without a TAB is an address with an empty description.
  EXPECT_EQ(Summary(tsv), (std::vector<std::string>{"1: http://a\tb | x\\y\nz\\q -- refused, the description holds a "
                                                     "line end (code 10), at which the screen breaks the line",
                                                     "3: ftp://only | "}));
}

// Covers faults that cost one entry while the file itself still counts as readable, in contrast to
// the next test, where reading stops.
TEST(FormatReadersTest, RefusesAnEntryItCannotReadWithTheReason) {
  struct Case {
    ExchangeFormat format;
    std::string bytes;
    std::string refusal;
  };
  // The byte \xE9 is 233, beyond the 127 where US-ASCII ends. The vCard reasons about a value name
  // its property, here FN. "mail" is refused because the category is spelled "email".
  const Case cases[] = {
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DT><A NAME=\"x\">No link</A>", "a link without HREF"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=KOI8-R:x\nEMAIL:a@b\nEND:VCARD\n",
       "the charset KOI8-R, which this reader does not know (in FN)"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=US-ASCII:caf\xE9\nEMAIL:a@b\nEND:VCARD\n",
       "a byte 233 that US-ASCII has no character for (in FN)"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nVERSION:5.0\nEMAIL:a@b\nEND:VCARD\n",
       "a vCard of version 5.0, which this reader does not know"},
      {ExchangeFormat::Csv, "address,category\nx@y,mail\n", "no category is named mail"},
      {ExchangeFormat::Json, "{\"address\":\"x@y\",\"category\":\"mail\"}\n", "no category is named mail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const ReadResult result = ReadEntries(c.format, c.bytes);
    EXPECT_EQ(ErrorOf(result), "");
    // ASSERT, not EXPECT, because the next lines index entries[0]. A failure here leaves the whole
    // test, so the cases after it do not run.
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].refusal, c.refusal);
    // Admit must pass the reader's reason on, not judge the entry afresh: a@b has an @ and would
    // otherwise be admitted as an email address although its name could not be read.
    EXPECT_EQ(Admit(result.entries[0]).refusal, c.refusal);
  }
}

TEST(FormatReadersTest, AFileNotInItsFormatIsAnErrorAtThePlaceReadingStopped) {
  struct Case {
    // Handed to ReadEntries directly, so that bytes which detection might assign to another
    // format, such as a lone "FN:x", still reach the reader under test.
    ExchangeFormat format;
    std::string bytes;
    // The full text as ErrorOf builds it, so a change to a message or to the way positions are
    // counted shows up here.
    std::string error;
  };
  const Case cases[] = {
      {ExchangeFormat::Html, "<html><body><a href=\"http://x\">x</a>", "1:1: no <!DOCTYPE NETSCAPE-Bookmark-file-1> at the start"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"http://x\">x\n</DL>",
       "3:0: a link with no </A>"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<A HREF=\"http://x>x</A>",
       "2:9: an attribute value that never ends"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n\n<!-- open", "3:1: a comment that never ends"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<A HREF=x><A HREF=y>", "2:0: a link inside a link"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DT><A HREF=\"http://x\"", "2:0: a tag that never ends"},
      {ExchangeFormat::Html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<A HREF=\"http://\xE9t\xE9\">", "2:17: a byte that is not UTF-8"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nVERSION:3.0\nEMAIL:a@b\n", "1:0: a card begun here with no END:VCARD"},
      {ExchangeFormat::Vcard, "FN:x\n", "1:0: a line outside a card (no BEGIN:VCARD before it)"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:=G1\nEND:VCARD\n",
       "2:0: a quoted-printable value with a bad = escape"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nno colon here\nEND:VCARD\n",
       "2:0: a line without : (neither a property nor a folded line)"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nBEGIN:VCARD\n", "2:0: a card inside a card"},
      {ExchangeFormat::Vcard, "BEGIN:VCARD\nEMAIL:\xFF\nEND:VCARD\n", "2:0: a value that is not UTF-8"},
      {ExchangeFormat::Csv, "address,description\n\"http://x,y\n", "2:1: a quoted field that never ends"},
      {ExchangeFormat::Csv, "address,description\nhttp://x,y,z\n", "2:0: 3 fields where the header line has 2"},
      {ExchangeFormat::Csv, "address,description\nhttp://x,say \"hi\"\n", "2:14: a quote inside a field that is not quoted"},
      {ExchangeFormat::Csv, "address,description\n\"http://x\"y,z\n", "2:11: a character after the closing quote of a field"},
      {ExchangeFormat::Csv, "name,phone\nJohn,555 1234\n",
       "1:0: no column named address in the header line, nor one that holds addresses"},
      {ExchangeFormat::Json, "{\"address\":\"x\"}\n[1,2]\n", "2:1: a line that is no JSON object"},
      {ExchangeFormat::Json, "{\"address\":\"x\"} {}\n", "1:17: more after the object"},
      {ExchangeFormat::Json, "{\"address\":\"\\x\"}\n", "1:14: an escape JSON does not have"},
      {ExchangeFormat::Json, "{\"address\":\"a\",\"address\":\"b\"}", "1:26: a second member address"},
      {ExchangeFormat::Json, "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}", "1:70: values nested too deep"},
      {ExchangeFormat::Tsv, "http://a\tb\nhttp://c\td\te\n", "2:11: a second TAB: each line is an address, a TAB and a description"},
      {ExchangeFormat::Tsv, "ok\n\xC3", "2:1: a byte that is not UTF-8"},
  };
  for (const Case& c : cases) {
    // The trace names the format too, since short inputs such as "FN:x" do not tell which reader
    // was run.
    SCOPED_TRACE(std::string(FormatName(c.format)) + ": " + c.bytes);
    const ReadResult result = ReadEntries(c.format, c.bytes);
    // Only the error is compared. Several cases have a good line before the bad one, and what the
    // result holds of it is left open here.
    EXPECT_EQ(ErrorOf(result), c.error);
  }
}

TEST(FormatReadersTest, TellsTheFormatFromTheFirstCharacters) {
  const std::pair<std::string, ExchangeFormat> cases[] = {
      {"\xEF\xBB\xBF  <!DOCTYPE NETSCAPE-Bookmark-file-1>", ExchangeFormat::Html},
      {"\n\nbegin:vcard\r\n", ExchangeFormat::Vcard},
      {"{\"address\":\"x\"}", ExchangeFormat::Json},
      {"category,address,description\r\n", ExchangeFormat::Csv},
      {"\"Address\",\"Description\"\n", ExchangeFormat::Csv},
      {"http://a\tb\n", ExchangeFormat::Tsv},
      {"http://a,b\n", ExchangeFormat::Tsv},
      {"", ExchangeFormat::Tsv},
      // Tables of other columns, or of none, are told by the whole file:
      // lines that are each a link or an address as a whole are TSV's.
      {"\"Given Family\",\"given@example.es\",\"\",\"\",\"\"\r\n", ExchangeFormat::Csv},
      {"First Name,Last Name,Primary Email\nJane,Doe,jd@example.com\n", ExchangeFormat::Csv},
      {"url,title\nhttp://x/,X\n", ExchangeFormat::Csv},
      {"http://a,b\nhttp://c/?d=1,2\n", ExchangeFormat::Tsv},
      {"a@example.org\nb@example.org\n", ExchangeFormat::Tsv},
      {"http://a/,A\nhttp://b/\n", ExchangeFormat::Tsv},
      {"http://a/,x\tA\n", ExchangeFormat::Tsv},
      {"http://a/\tA,B\nhttp://b/\tB,C\n", ExchangeFormat::Tsv},
  };
  for (const auto& [bytes, format] : cases) EXPECT_EQ(DetectFormat(bytes), format) << bytes;
}

}  // namespace
}  // namespace orbilex
