// Every writer's output reads back, through its reader and the import
// rules, as the very entries written: every byte the Add form can store,
// in every category, and the texts each format must escape. The outputs
// have the shapes other programs expect.
#include <gtest/gtest.h>

#include "exchange/entry_rules.h"
#include "exchange/exchange_format.h"
#include "testkit/exchange_fixture.h"

namespace orbilex {
namespace {

using testkit::StoredBooks;

// Runs a writer through its whole order of calls: Begin, then BeginCategory, the entries and
// EndCategory for each category, then End. An empty category is opened and closed as well, which
// is how the HTML output gets its empty TELNET folder.
std::string Written(ExchangeFormat format, const StoredBooks& books) {
  std::string out;
  const std::unique_ptr<EntryWriter> writer = MakeEntryWriter(format, out);
  writer->Begin();
  for (Category category : kAllCategories) {
    // The vCard output holds E-Mail entries alone; the comparison in the round trip skips the same
    // categories.
    if (format == ExchangeFormat::Vcard && category != Category::Email) continue;
    writer->BeginCategory(category);
    for (const auto& [address, description] : books[IndexOf(category)])
      writer->Entry(category, AddressRecord::Make(address, description).View());
    writer->EndCategory(category);
  }
  writer->End();
  return out;
}

TEST(FormatWritersTest, EveryFormatReadsBackAsTheEntriesWritten) {
  const StoredBooks books = testkit::EveryByteBooks();
  for (ExchangeFormat format : {ExchangeFormat::Tsv, ExchangeFormat::Csv, ExchangeFormat::Html,
                                ExchangeFormat::Vcard, ExchangeFormat::Json}) {
    SCOPED_TRACE(FormatName(format));
    const std::string bytes = Written(format, books);
    EXPECT_EQ(DetectFormat(bytes), format);
    const ReadResult read = ReadEntries(format, bytes);
    ASSERT_FALSE(read.error) << read.error->line << ": " << read.error->message;
    StoredBooks back;
    for (const ReadEntry& read : read.entries)
      for (const ReadEntry& entry : OneEntryPerAddress(read)) {
        const Admission admission = Admit(entry);
        ASSERT_TRUE(admission.category) << entry.line << ": " << admission.refusal;
        back[IndexOf(*admission.category)].emplace_back(admission.record.Address(), admission.record.Description());
      }
    for (Category category : kAllCategories) {
      if (format == ExchangeFormat::Vcard && category != Category::Email) continue;
      EXPECT_EQ(back[IndexOf(category)], books[IndexOf(category)]) << IndexOf(category);
    }
  }
}

// The books stand in the order E-Mail, FTP, TELNET, WWW, with TELNET empty. Each test that uses
// them sets the first description to the text its format has to deal with.
StoredBooks OneEach() {
  return {{{{"a@b", "Tab\there, new\nline \\ \x01 \x0a\x7f\x00 end"}, {"http://c@d", "link-like"}},
           {{"ftp.x", "a,\"b\""}},
           {},
           {{"w.x/?a=1&b=2", "<i>'q'</i>"}}}};
}

TEST(FormatWritersTest, TsvEscapesTabsLineEndsAndBackslashesAndShowsTheRestAsOnTheScreen) {
  StoredBooks books = OneEach();
  books[0][0].second = "Tab\there, new\nline \\ \x01\x7f";
  // Appended as a character, because a string taken from a plain literal ends at the first zero
  // byte.
  books[0][0].second += '\0';
  EXPECT_EQ(Written(ExchangeFormat::Tsv, books),
            "a@b\tTab\\there, new\\nline \\\\ \u263A\u2302\u2400\n"
            "mailto:http://c@d\tlink-like\n"
            "ftp://ftp.x\ta,\"b\"\n"
            "http://w.x/?a=1&b=2\t<i>'q'</i>\n");
}

TEST(FormatWritersTest, CsvHasItsHeaderQuotesWhereNeededAndEndsLinesWithCrLf) {
  StoredBooks books = OneEach();
  books[0].resize(1);
  // Code 10 goes out as its glyph U+25D9, so the row stays on one line and the field needs no
  // quotes.
  books[0][0].second = "x\ny";
  EXPECT_EQ(Written(ExchangeFormat::Csv, books),
            "category,address,description\r\n"
            "email,a@b,x\u25D9y\r\n"
            "ftp,ftp://ftp.x,\"a,\"\"b\"\"\"\r\n"
            "www,http://w.x/?a=1&b=2,<i>'q'</i>\r\n");
}

TEST(FormatWritersTest, HtmlIsABookmarkFileWithAFolderPerCategory) {
  StoredBooks books = OneEach();
  books[0].resize(1);
  books[0][0].second = "Mail";
  const std::string html = Written(ExchangeFormat::Html, books);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n")) << html;
  for (const char* part : {"<DT><H3>E-Mail Addresses</H3>\n    <DL><p>\n        <DT><A HREF=\"mailto:a@b\">Mail</A>\n",
                           "<DT><H3>TELNET Sites</H3>\n    <DL><p>\n    </DL><p>\n",
                           "<DT><A HREF=\"ftp://ftp.x\">a,&quot;b&quot;</A>",
                           "<DT><A HREF=\"http://w.x/?a=1&amp;b=2\">&lt;i&gt;&#39;q&#39;&lt;/i&gt;</A>"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
}

TEST(FormatWritersTest, JsonWritesOneObjectALine) {
  StoredBooks books = OneEach();
  books[0].resize(1);
  // Two characters, a quote and a backslash, which JSON writes as four.
  books[0][0].second = "\"\\";
  EXPECT_EQ(Written(ExchangeFormat::Json, books),
            "{\"category\":\"email\",\"address\":\"a@b\",\"description\":\"\\\"\\\\\"}\n"
            "{\"category\":\"ftp\",\"address\":\"ftp://ftp.x\",\"description\":\"a,\\\"b\\\"\"}\n"
            "{\"category\":\"www\",\"address\":\"http://w.x/?a=1&b=2\",\"description\":\"<i>'q'</i>\"}\n");
}

// The bell is never written as its picture: each format has its control
// character in the form it has for one, and where it has none the writer
// says so of the entry.
TEST(FormatWritersTest, TheBellGoesOutAsTheControlCharacterAndWhereAFormatHasNoneItIsSaid) {
  struct Case {
    ExchangeFormat format;
    std::string written;  // a part of the output
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {ExchangeFormat::Tsv, "a\\ab@x\tring \\a\n", {}},
      {ExchangeFormat::Csv, "email,a\ab@x,ring \a\r\n", {}},
      {ExchangeFormat::Json, "\"address\":\"a\\u0007b@x\",\"description\":\"ring \\u0007\"", {}},
      {ExchangeFormat::Html, "<A HREF=\"mailto:a&#7;b@x\">ring &#7;</A>",
       {"a\ab@x: the bell (code 7) is no character of a bookmark file: written as &#7;"}},
      {ExchangeFormat::Vcard, "FN:ring \a\r\nEMAIL:a\ab@x\r\n",
       {"a\ab@x: the bell (code 7) is no character of a vCard: written as it is"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    std::string out;
    const std::unique_ptr<EntryWriter> writer = MakeEntryWriter(c.format, out);
    writer->Begin();
    writer->BeginCategory(Category::Email);
    writer->Entry(Category::Email, AddressRecord::Make("a\ab@x", "ring \a").View());
    EXPECT_EQ(writer->TakeNotes(), c.notes);
    writer->Entry(Category::Email, AddressRecord::Make("no@bell", "here").View());
    EXPECT_EQ(writer->TakeNotes(), std::vector<std::string>{});
    writer->EndCategory(Category::Email);
    writer->End();
    EXPECT_NE(out.find(c.written), std::string::npos) << out;
    EXPECT_EQ(out.find("\u2022"), std::string::npos) << out;
  }
}

// A bookmark file's reader shows a run of spaces as one and none at either
// end; the spaces it would not show are written so that it keeps them, and
// an address that would read as more than one, or as a query, is escaped.
TEST(FormatWritersTest, HtmlKeepsEverySpaceOfATitleAndEveryAddressOfAMailtoLinkWhole) {
  StoredBooks books;
  books[0] = {{"a?b%c,d@x", "  two  spaces  "}};
  books[3] = {{"w/", "one space"}};
  const std::string html = Written(ExchangeFormat::Html, books);
  EXPECT_NE(html.find("<A HREF=\"mailto:a%3Fb%25c%2Cd@x\">&#32;&#32;two &#32;spaces &#32;</A>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("<A HREF=\"http://w/\">one space</A>"), std::string::npos) << html;
}

// Splits at CR LF and leaves it out, for text that ends with one. Folded lines stay apart, so
// their lengths can be measured.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(FormatWritersTest, VcardsAreFoldedAndKeepTheirUidFromOneExportToTheNext) {
  StoredBooks books;
  std::string accents;
  for (int i = 0; i < 55; ++i) accents += '\x84';  // a-umlaut, two bytes in UTF-8
  books[0] = {{"a@b", "Doe, John; Jr."}, {"twin@b", "x"}, {"twin@b", "x"}, {"c@d", accents}};
  const std::string first = Written(ExchangeFormat::Vcard, books);
  EXPECT_EQ(Written(ExchangeFormat::Vcard, books), first);
  const std::vector<std::string> lines = LinesOf(first);
  // Four cards of six lines, and one more because the last FN is folded. The last card begins at
  // index 18, so its FN is at 21 and the rest of it at 22.
  ASSERT_EQ(lines.size(), 4u * 6 + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), (std::vector<std::string>{"BEGIN:VCARD", "VERSION:4.0"}));
  EXPECT_EQ(lines[3], "FN:Doe\\, John\\; Jr.");
  EXPECT_EQ(lines[4], "EMAIL:a@b");
  std::vector<std::string> uids;
  for (const std::string& line : lines) {
    // The limit is 75 bytes without the line end, so size() is the right measure and not a count
    // of characters.
    EXPECT_LE(line.size(), 75u) << line;
    if (line.starts_with("UID:")) uids.push_back(line);
  }
  ASSERT_EQ(uids.size(), 4u);
  EXPECT_TRUE(uids[0].starts_with("UID:urn:uuid:")) << uids[0];
  // UID: is 4 bytes, urn:uuid: 9 and the UUID 36. The version digit follows two groups of 8 and 4
  // digits with their hyphens, at 8 + 1 + 4 + 1 = 14 within the UUID.
  EXPECT_EQ(uids[0].size(), 4 + 9 + 36u);
  EXPECT_EQ(uids[0][4 + 9 + 14], '8');  // version 8
  // Twins get a UID each.
  EXPECT_NE(uids[1], uids[2]);
  // The long FN is folded between characters, never inside one.
  std::string first36, last19;
  // FN: takes 3 bytes and 36 letters of two bytes take 72, which makes 75; a 37th would make 77.
  // The other 19 of the 55 follow after the one space that marks a folded line.
  for (int i = 0; i < 36; ++i) first36 += "\u00E4";
  for (int i = 0; i < 19; ++i) last19 += "\u00E4";
  EXPECT_EQ(lines[21], "FN:" + first36);
  EXPECT_EQ(lines[22], " " + last19);
}

// A card's UID is made from its entry alone, so that an address book that
// takes the cards again knows them: these are the UIDs every earlier
// export gave, and twins count as one text, the address, a zero byte and
// the description.
TEST(FormatWritersTest, VcardUidsStayTheSameFromVersionToVersion) {
  struct Case {
    std::string address, description, uid;
    int copies = 1;  // the UID is the last copy's
  };
  const Case cases[] = {
      {"a@b", "Doe, John; Jr.", "urn:uuid:3e9df7b6-a218-8442-a60c-3b81714e9ad8"},
      {"twin@b", "x", "urn:uuid:52b100e4-5ec7-87d9-bf0f-a277a8dad988"},
      {"twin@b", "x", "urn:uuid:52b0ffe4-5ec7-8626-a237-b4e3ae994890"},
      {"twin@b", "x", "urn:uuid:52b0fee4-5ec7-8473-b20d-e6ec9e1a2ad8"},
      {"", "", "urn:uuid:d94d0218-6c0f-8487-89bf-f4fa60db9a56"},
      {"\x84\x94\xE1@\x01", "\x07\x7F\xFF", "urn:uuid:c795b0ab-7bf9-85b4-8b36-9db29811bef0"},
      {std::string("x\0y", 3), "z", "urn:uuid:05987736-9e48-8ff2-967a-91c0269bc13c"},
      {"x", std::string("y\0z", 3), "urn:uuid:05987836-9e48-81a5-b01b-73ac3637839e"},
      {"many@b", "x", "urn:uuid:3a1b2e4f-1497-8752-aabd-67d684e83120", 12},
  };
  StoredBooks books;
  for (const Case& c : cases) books[0].insert(books[0].end(), c.copies, {c.address, c.description});
  std::vector<std::string> uids;
  for (const std::string& line : LinesOf(Written(ExchangeFormat::Vcard, books)))
    if (line.starts_with("UID:")) uids.push_back(line.substr(4));
  std::size_t last = 0;
  for (const Case& c : cases) {
    last += c.copies;
    ASSERT_LE(last, uids.size());
    EXPECT_EQ(uids[last - 1], c.uid) << c.address;
  }
  EXPECT_EQ(last, uids.size());
}

}  // namespace
}  // namespace orbilex
