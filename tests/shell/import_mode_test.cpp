// orbilex import: what it stores, where, and what it says of every entry it
// does not store as it stands; how it waits for another copy; and what a
// failed file operation says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <cstdlib>

#include "records/address_book_lock.h"
#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/fault_file_system.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::ReadEntries;
using testkit::RunCommand;

// Both names are relative, as is more.csv in the tests below, so a test's data files and its input
// files lie together in the current directory. kWww is the orblex.003 that one message further
// down spells out.
const std::string kWww(StorageOf(Category::Www).dataFile);
const std::string kEmail(StorageOf(Category::Email).dataFile);

// Cuts the text at each newline and drops the newline itself: "a\nb\n" gives {"a", "b"}, with no
// empty element after the last line. An empty text gives an empty vector, so a comparison of whole
// vectors also fails on a missing or an extra message.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(ImportModeTest, StoresNewEntriesInFrontInTheInputsOrderAndSaysWhatBecameOfTheOthers) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(kWww, {{"old.example/", "Old"}, {"kept.example/", "Kept"}});
  testkit::WriteFileBytes("more.csv",
                          "category,address,description\r\nemail,x@y,Ex\r\nwww,http://new.example/,New\r\n");
  const std::string input =
      "http://new.example/\tNew\n"          // 1: stored
      "http://second.example/\tSecond\n"    // 2: stored, after the first
      "http://old.example/\tOld\n"          // 3: already stored
      "http://old.example/\tOld, renamed\n" // 4: another description: a new entry
      "https://secure.example/\tSecure\n"   // 5: refused
      "http://second.example/\tSecond\n"    // 6: the same as line 2
      "mailto:x@y\tEx\n";                   // 7: stored in E-Mail
  // The inputs are read in the order given, "-" being standard input. Both rows of more.csv
  // therefore repeat entries of standard input, and their messages name an input other than their
  // own.
  const testkit::CommandResult result = RunCommand({"import", "-", "more.csv"}, input);
  // The one refused entry makes the exit code 1; skipped entries alone leave it 0, as the next
  // test shows.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: (standard input):3: skipped, already stored: http://old.example/",
                "orbilex: (standard input):5: refused, an https link: WWW entries begin with http:// "
                "(--https-as-http stores it under http://): https://secure.example/",
                "orbilex: (standard input):6: skipped, the same as (standard input):2: http://second.example/",
                "orbilex: more.csv:2: skipped, the same as (standard input):7: x@y",
                "orbilex: more.csv:3: skipped, the same as (standard input):1: http://new.example/",
                "orbilex: import: 4 stored, 4 skipped as already there, 1 refused",
            }));
  // The new entries go in front as a block that keeps the input's order; they are not each pushed
  // to the front, which would put "Old, renamed" first and "New" third.
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"new.example/", "New"},
                                                   {"second.example/", "Second"},
                                                   {"old.example/", "Old, renamed"},
                                                   {"old.example/", "Old"},
                                                   {"kept.example/", "Kept"}}));
  EXPECT_EQ(ReadEntries(kEmail), (std::vector<Entry>{{"x@y", "Ex"}}));
  // The full list of names also shows that no work file stays behind, and that the two categories
  // that received nothing get no data file.
  EXPECT_EQ(testkit::DirectoryNames(), (std::vector<std::string>{"more.csv", kEmail, kWww}));
}

// Imports the same line twice in one directory. A skipped entry is no failure, so both runs end
// with 0, even the second, which stores nothing.
TEST(ImportModeTest, NothingRefusedIsExitCodeZero) {
  testkit::TempDirectory directory;
  testkit::CommandResult result = RunCommand({"import", "-"}, "ftp://a\tA\n");
  EXPECT_EQ(result.exitCode, 0);
  // Storing an entry as it stands gets no message of its own, so the line of totals is the whole
  // output.
  EXPECT_EQ(result.err, "orbilex: import: 1 stored, 0 skipped as already there, 0 refused\n");
  // Again: nothing new, nothing refused.
  result = RunCommand({"import", "-"}, "ftp://a\tA\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.err), (std::vector<std::string>{"orbilex: (standard input):1: skipped, already stored: ftp://a",
                                                          "orbilex: import: 0 stored, 1 skipped as already there, 0 refused"}));
}

// With the option, an https link is stored instead of refused, and the exit code stays 0. The
// message still gives the link as the input spells it, so the user can see which entries lost
// their https.
TEST(ImportModeTest, HttpsLinksGoUnderHttpWhenAskedEachOneListed) {
  testkit::TempDirectory directory;
  const testkit::CommandResult result =
      RunCommand({"import", "--https-as-http", "-"}, "https://a.example/\tA\nhttp://b.example/\tB\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.err), (std::vector<std::string>{
                                   "orbilex: (standard input):1: stored under http://: https://a.example/",
                                   "orbilex: import: 2 stored, 0 skipped as already there, 0 refused"}));
  // Both addresses lose their scheme, so nothing in the data file tells the former https link from
  // the http one.
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"a.example/", "A"}, {"b.example/", "B"}}));
}

// An address book's CSV without a header line was taken for TSV, each
// line stored whole as an E-Mail address; it is told by the file now, and
// its addresses stored with their names.
TEST(ImportModeTest, StoresTheAddressesOfAnAddressBookCsvWithoutAHeaderLine) {
  testkit::TempDirectory directory;
  // Each row has the name first, the address second and three empty fields. The third row has no
  // address at all, so it is refused on its own while the other two are stored.
  testkit::WriteFileBytes("contacts.csv",
                          "\"Given Family\",\"given@example.es\",\"\",\"\",\"\"\r\n"
                          "\"Ana Ruiz\",\"ana.ruiz@example.org\",\"\",\"\",\"\"\r\n"
                          "\"Nobody\",\"\",\"\",\"\",\"\"\r\n");
  // Here neither the header nor the row below it offers an address, so the file is refused as a
  // whole and Jane is not counted as a refused entry.
  testkit::WriteFileBytes("names.csv", "Name,Phone\nJane,555 0100\n");
  const testkit::CommandResult result = RunCommand({"import", "contacts.csv", "names.csv"});
  EXPECT_EQ(result.exitCode, 1);
  // The refusal of a whole file comes before the messages on entries, although names.csv is given
  // second. It also has its own count at the end of the totals, apart from the 1 refused entry.
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: names.csv:1: not a csv file: no column named address in the header line, nor one that holds "
                "addresses; nothing is imported from it",
                "orbilex: contacts.csv:3: refused, no category holds it: it is no http, ftp, telnet or mailto link and "
                "no address with @: \"Nobody\"",
                "orbilex: import: 2 stored, 0 skipped as already there, 1 refused, 1 file refused"}));
  // The columns change places on the way in: the second field becomes the address and the first
  // the description.
  EXPECT_EQ(ReadEntries(kEmail), (std::vector<Entry>{{"given@example.es", "Given Family"},
                                                     {"ana.ruiz@example.org", "Ana Ruiz"}}));
}

// A value of any length is named by its first 80 characters and its length:
// one short line however long the input's line.
TEST(ImportModeTest, ARefusedValueIsClippedInItsMessage) {
  testkit::TempDirectory directory;
  const std::string address = "http://" + std::string(100'000, 'x') + "/";
  const testkit::CommandResult result = RunCommand({"import", "-"}, address + "\tlong\n");
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::string> lines = Lines(result.err);
  // An assertion that ends the test, because the checks below index lines[0]. The output is cut to
  // 300 characters so that a failure to clip does not flood the test log.
  ASSERT_EQ(lines.size(), 2u) << result.err.substr(0, 300);
  EXPECT_TRUE(lines[0].ends_with(": " + address.substr(0, 80) + "... (100008 characters)")) << lines[0].substr(0, 300);
  EXPECT_LT(lines[0].size(), 400u);
}

TEST(ImportModeTest, ARefusalGivesEveryReasonAndWhatIsNoAddressIsNeverStoredAsOne) {
  testkit::TempDirectory directory;
  // The literals are split after \x94 because a hex escape takes in every hex digit that follows,
  // and the a of "ample" would be one. The doubled backslashes put a backslash and a letter into
  // the input, which the reader turns into the control code.
  const testkit::CommandResult result =
      RunCommand({"import", "-"}, "https://ex\xE2\x80\x94" "ample.org/\tMore \xE2\x82\xAC\n"
                                  "Given Family <given@example.es>\tGiven\n"
                                  "http://news.example/\tNews \xE2\x80\xA2 World\n"
                                  "http://two.example/\tone\\ntwo\n"
                                  "http://bell.example/\tring \\a\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: (standard input):1: refused, an https link: WWW entries begin with http:// "
                "(--https-as-http stores it under http://); the address holds U+2014 (\xE2\x80\x94), which code page "
                "437 lacks; the description holds U+20AC (\xE2\x82\xAC), which code page 437 lacks: "
                "https://ex\xE2\x80\x94" "ample.org/",
                "orbilex: (standard input):2: refused, an E-Mail address with a space and an angle bracket, which no "
                "address has: Given Family <given@example.es>",
                "orbilex: (standard input):3: refused, the description holds U+2022 (\xE2\x80\xA2), code 7, for which "
                "the screen rings the bell: http://news.example/",
                "orbilex: (standard input):4: refused, the description holds a line end (code 10), at which the screen "
                "breaks the line: http://two.example/",
                "orbilex: import: 1 stored, 0 skipped as already there, 4 refused"}));
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"bell.example/", "ring \a"}}));
}

// Combines both options that alter an entry, so that one entry can need two messages. An entry
// that has no look-alike, or no longer fits once it has one, is still refused.
TEST(ImportModeTest, ApproximatingStoresLookAlikesListingEachEntrySoStored) {
  testkit::TempDirectory directory;
  const std::string input =
      "http://a.example/\tEm \xE2\x80\x94 dash\xE2\x80\xA6\n"          // stored with look-alikes
      "https://b.example/\t\xE2\x80\x9CQuoted\xE2\x80\x9D\n"           // and under http://
      "http://c.example/\tplain\n"                                        // as it stands
      "http://d.example/\tA snowman \xE2\x98\x83\n"                       // none for the snowman
      "http://e.example/\t" + std::string(53, 'x') + "\xE2\x80\xA6\n";  // too long with its look-alike
  testkit::CommandResult result = RunCommand({"import", "--approximate", "--https-as-http", "-"}, input);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: (standard input):1: stored with look-alikes (\xE2\x80\x94 as -, \xE2\x80\xA6 as ...): "
                "http://a.example/",
                "orbilex: (standard input):2: stored under http://: https://b.example/",
                "orbilex: (standard input):2: stored with look-alikes (\xE2\x80\x9C as \", \xE2\x80\x9D as \"): "
                "https://b.example/",
                "orbilex: (standard input):4: refused, the description holds U+2603 (\xE2\x98\x83), which code page "
                "437 lacks: http://d.example/",
                "orbilex: (standard input):5: refused, a description of 56 characters: the Add form takes 55: "
                "http://e.example/",
                "orbilex: import: 3 stored, 0 skipped as already there, 2 refused"}));
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"a.example/", "Em - dash..."},
                                                   {"b.example/", "\"Quoted\""},
                                                   {"c.example/", "plain"}}));
  // Without the option they are refused, as before.
  testkit::TempDirectory other;
  // Runs in the second directory, which does not hold the a.example entry stored above, so the
  // result depends on the missing option alone.
  result = RunCommand({"import", "-"}, "http://a.example/\tEm \xE2\x80\x94 dash\n");
  EXPECT_EQ(Lines(result.err)[0], "orbilex: (standard input):1: refused, the description holds U+2014 (\xE2\x80\x94), "
                                  "which code page 437 lacks: http://a.example/");
}

// Turns two bookmarks into three entries: the query after the ? is dropped, %2E is decoded to a
// dot, and the comma separates two addresses that share one description.
TEST(ImportModeTest, AMailtoLinkStoresEachOfItsAddressesWithoutItsQuery) {
  testkit::TempDirectory directory;
  testkit::WriteFileBytes("mail.html",
                          "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                          "<DT><A HREF=\"mailto:info@example.com?subject=Hi\">Info</A>\n"
                          "<DT><A HREF=\"mailto:j%2Edoe@example.org,ann@example.org\">Team</A>\n");
  const testkit::CommandResult result = RunCommand({"import", "mail.html"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The two addresses of the Team link stand next to each other in the link's order, and both
  // carry its title.
  EXPECT_EQ(ReadEntries(kEmail), (std::vector<Entry>{{"info@example.com", "Info"},
                                                     {"j.doe@example.org", "Team"},
                                                     {"ann@example.org", "Team"}}));
}

TEST(ImportModeTest, AFileNotInItsFormatIsRefusedWholeAndTheOthersAreStill) {
  testkit::TempDirectory directory;
  testkit::WriteFileBytes("broken.csv", "category,address,description\nwww,http://a/,A\nwww,\"http://b/,B\n");
  testkit::WriteFileBytes("good.tsv", "http://c/\tC\n");
  testkit::WriteFileBytes("claims.html", "http://d/\tD\n");
  const testkit::CommandResult result = RunCommand({"import", "broken.csv", "good.tsv"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: broken.csv:3:5: not a csv file: a quoted field that never ends; nothing is imported from it",
                "orbilex: import: 1 stored, 0 skipped as already there, 0 refused, 1 file refused"}));
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"c/", "C"}}));

  // The content is a valid TSV line, so the refusal shows that the format option is binding and
  // that the import does not fall back to another reader.
  const testkit::CommandResult claimed = RunCommand({"import", "--format=html", "claims.html"});
  EXPECT_EQ(claimed.exitCode, 1);
  EXPECT_EQ(Lines(claimed.err)[0],
            "orbilex: claims.html:1:1: not a html file: no <!DOCTYPE NETSCAPE-Bookmark-file-1> at the start; "
            "nothing is imported from it");
  // The data file is as the first import left it, so d/ did not go in.
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"c/", "C"}}));
}

// What is said of entries found stored comes in the order of the input,
// among what is said of the others, whether the file spells the address as
// stored or otherwise.
TEST(ImportModeTest, EntriesFoundStoredAreNamedInTheirPlaceAsTheFileSpellsThem) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(kWww, {{"a.example/", "A"}, {"b.example/", "B"}});
  const testkit::CommandResult result = RunCommand({"import", "-"},
                                                   "http://a.example/\tA\n"   // 1: stored already
                                                   "HTTP://b.example/\tB\n"   // 2: stored already, spelt otherwise
                                                   "javascript:x\tX\n"        // 3: refused
                                                   "http://c.example/\tC\n"   // 4: new
                                                   "http://a.example/\tA\n"   // 5: stored already, again
                                                   "http://c.example/\tC\n"   // 6: the same as 4
                                                   "http://d.example/\tD\n");  // 7: new
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: (standard input):1: skipped, already stored: http://a.example/",
                "orbilex: (standard input):2: skipped, already stored: HTTP://b.example/",
                "orbilex: (standard input):3: refused, a javascript: link fits no category: javascript:x",
                "orbilex: (standard input):5: skipped, already stored: http://a.example/",
                "orbilex: (standard input):6: skipped, the same as (standard input):4: http://c.example/",
                "orbilex: import: 2 stored, 4 skipped as already there, 1 refused"}));
  EXPECT_EQ(ReadEntries(kWww),
            (std::vector<Entry>{{"c.example/", "C"}, {"d.example/", "D"}, {"a.example/", "A"}, {"b.example/", "B"}}));
}

// An input refused as a whole leaves nothing behind: its entries are not
// what a later input's entries are "the same as", and what it said of them
// is not said; a repeat of an entry found stored is skipped as stored.
TEST(ImportModeTest, ARefusedInputLeavesNoEntryForALaterOneToRepeat) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(kWww, {{"old.example/", "Old"}});
  testkit::WriteFileBytes("broken.csv", "category,address,description\nwww,http://a/,A\nwww,https://r/,R\n"
                                        "www,\"http://b/,B\n");
  testkit::WriteFileBytes("good.tsv", "http://a/\tA\nhttp://old.example/\tOld\nhttp://a/\tA\nhttp://old.example/\tOld\n");
  const testkit::CommandResult result = RunCommand({"import", "broken.csv", "good.tsv"});
  EXPECT_EQ(result.exitCode, 1);
  // good.tsv:1 is stored and not called a repeat of broken.csv:2, and the total says 0 refused
  // because the https row of the broken file does not count.
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: broken.csv:4:5: not a csv file: a quoted field that never ends; nothing is imported from it",
                "orbilex: good.tsv:2: skipped, already stored: http://old.example/",
                "orbilex: good.tsv:3: skipped, the same as good.tsv:1: http://a/",
                "orbilex: good.tsv:4: skipped, already stored: http://old.example/",
                "orbilex: import: 1 stored, 3 skipped as already there, 0 refused, 1 file refused"}));
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"a/", "A"}, {"old.example/", "Old"}}));
}

// Many new entries of every category, mixed and with repeats, go each to
// its category in the order of the input, and the repeats are named by
// where the input first has them.
TEST(ImportModeTest, ManyEntriesOfMixedCategoriesKeepTheirOrderAndTheirFirstPlaces) {
  testkit::TempDirectory directory;
  constexpr int kEntries = 5000;
  std::string input;
  std::array<std::vector<Entry>, kCategoryCount> expected;
  // The order must follow the category indexes, since the loop uses the same number here and for
  // expected. E-Mail comes first and needs no scheme, because its addresses are told by their @.
  const std::array<std::string, kCategoryCount> schemes = {"", "ftp://", "telnet://", "http://"};
  for (int i = 0; i < kEntries; ++i) {
    // The categories take turns, so neighbouring lines always belong to different data files.
    // Entry i is on line i + 1 of the input.
    const std::size_t category = static_cast<std::size_t>(i) % kCategoryCount;
    const std::string address = (category == 0 ? "n" + std::to_string(i) + "@example.org" : "host" + std::to_string(i));
    input += schemes[category] + address + "\tEntry " + std::to_string(i) + "\n";
    // The scheme is left out here because the data files hold addresses without it.
    expected[category].push_back({address, "Entry " + std::to_string(i)});
  }
  input += "ftp://host1\tEntry 1\nhttp://host4999\tEntry 4999\n";
  const testkit::CommandResult result = RunCommand({"import", "-"}, input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "orbilex: (standard input):5001: skipped, the same as (standard input):2: ftp://host1",
                "orbilex: (standard input):5002: skipped, the same as (standard input):5000: http://host4999",
                "orbilex: import: 5000 stored, 2 skipped as already there, 0 refused"}));
  for (Category category : kAllCategories)
    EXPECT_EQ(ReadEntries(std::string(StorageOf(category).dataFile)), expected[IndexOf(category)]);
}

// What the import keeps out of memory goes to temporary files of no name in
// TMPDIR: one that cannot be made there ends the import before anything is
// changed, naming the directory and the reason.
TEST(ImportModeTest, NoTemporaryFileStopsTheImportBeforeAnythingChanges) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(kWww, {{"a/", "A"}});
  const char* before = std::getenv("TMPDIR");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string kept = before != nullptr ? before : "";
  ::setenv("TMPDIR", "/nonexistent-orbilex-tmp", 1);
  const testkit::CommandResult result = RunCommand({"import", "-"}, "http://b/\tB\n");
  // TMPDIR belongs to the whole process, so it is put back before any check, and one that was not
  // set is removed again instead of being left empty.
  if (before != nullptr) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.err.starts_with("orbilex: a temporary file in /nonexistent-orbilex-tmp: No such file or directory "
                                     "(runtime error 002 at "))
      << result.err;
  EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"a/", "A"}}));
  // Not even an empty work file may appear beside the data file.
  EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{kWww});
}

// Feeds control bytes through each kind of message that quotes an input: the refusal of a whole
// file, the refusal of a card, and a refused row. They must come out as visible \xNN text.
TEST(ImportModeTest, NoByteOfAnInputFileReachesTheTerminalAsItStands) {
  testkit::TempDirectory directory;
  // The literal is split before "2J" because the 2 would otherwise become part of the \x9B escape.
  // The last line is no card, so the file is refused whole and the bad version above it goes
  // unmentioned.
  testkit::WriteFileBytes("evil.vcf", "BEGIN:VCARD\nVERSION:\x1B]0;owned\x07\nEMAIL:a@b\nEND:VCARD\nBEGIN:\x9B" "2J\n");
  const testkit::CommandResult result = RunCommand({"import", "evil.vcf"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err)[0], "orbilex: evil.vcf:5: not a vcard file: BEGIN:\\x9B2J where a card belongs; "
                                  "nothing is imported from it");
  // The same card without the stray last line: the file is now accepted as a vCard file, and the
  // refusal is that of the card with its unknown version.
  testkit::WriteFileBytes("evil.vcf", "BEGIN:VCARD\nVERSION:\x1B]0;owned\x07\nEMAIL:a@b\nEND:VCARD\n");
  EXPECT_EQ(Lines(RunCommand({"import", "evil.vcf"}).err)[0],
            "orbilex: evil.vcf:1: refused, a vCard of version \\x1B]0;owned\\x07, which this reader does not know: "
            "\"\"");
  // The reasons for refusing entries quote the entries' own text.
  testkit::WriteFileBytes("evil.csv", "category,address,description\n\x1B[2J,x@y,d\nwww,http://a\x01/,\xC2\x9B\n");
  // The bytes C2 9B are UTF-8 for U+009B, a control character, so even the character shown in
  // brackets after its number is escaped. The category name and the address are quoted in escaped
  // form too.
  EXPECT_EQ(Lines(RunCommand({"import", "evil.csv"}).err),
            (std::vector<std::string>{
                "orbilex: evil.csv:2: refused, no category is named \\x1B[2J: x@y",
                "orbilex: evil.csv:3: refused, the description holds U+009B (\\x9B), which code page 437 lacks: "
                "http://a\\x01/",
                "orbilex: import: 0 stored, 0 skipped as already there, 2 refused"}));
}

TEST(ImportModeTest, WaitsWhileAnotherCopyAddsOrDeletesAndSaysSo) {
  testkit::FaultFileSystem fs;
  // Declared after fs and therefore destroyed before it, so the file system outlives its
  // installation.
  testkit::ScopedFileSystem installed(fs);
  // Another copy holds the lock exclusively, and lets go once the import
  // waits for it.
  const int other = fs.Open(".", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_EQ(fs.Lock(other, true, false), 0);
  // The hook must be set before the command starts. Closing the descriptor releases the lock from
  // within the wait, so the test needs no second process or thread, and nothing else here would
  // let go of the lock.
  fs.SetLockWaitHook([&fs, other] { fs.Close(other); });
  const testkit::CommandResult result = RunCommand({"import", "-"}, "telnet://t\tT\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.err), (std::vector<std::string>{
                                   "orbilex: waiting while another copy of Orbilex works on the address books...",
                                   "orbilex: import: 1 stored, 0 skipped as already there, 0 refused"}));
  EXPECT_TRUE(fs.Has(std::string(StorageOf(Category::Telnet).dataFile)));
}

// Each block uses a file system of its own and provokes one kind of failure. The exit code equals
// the runtime error number in the message: 5 for 005, 101 for a full disk, 160 for an I/O error.
TEST(ImportModeTest, AFailedFileOperationNamesTheFileAndTheReasonAndEndsWithItsCode) {
  {
    testkit::TempDirectory directory;
    testkit::WriteDataFile(kWww, {{"a/", "A"}});
    ::chmod(kWww.c_str(), 0444);
    const testkit::CommandResult result = RunCommand({"import", "-"}, "http://b/\tB\n");
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(result.err.starts_with("orbilex: orblex.003: access denied (a read-only file, or no plain file of "
                                       "that name) (runtime error 005 at "))
        << result.err;
    EXPECT_EQ(ReadEntries(kWww), (std::vector<Entry>{{"a/", "A"}}));
  }
  {
    testkit::FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    fs.PutFile(kWww, testkit::RecordBytes({{"a/", "A"}}));
    // Leaves 426 bytes for everything, the existing data file included, so that storing two more
    // entries runs out of space.
    fs.SetCapacity(142 * 3);
    const testkit::CommandResult result = RunCommand({"import", "-"}, "http://b/\tB\nhttp://c/\tC\n");
    EXPECT_EQ(result.exitCode, 101);
    EXPECT_NE(result.err.find(": No space left on device (runtime error 101 at "), std::string::npos) << result.err;
  }
  {
    // What a stop left cannot be put back where no name may be changed: the
    // import stops at the directory, and says so.
    testkit::FaultFileSystem fs;
    testkit::ScopedFileSystem installed(fs);
    fs.PutFile(kWww, testkit::RecordBytes({{"a/", "A"}}));
    fs.PutFile("ORBLEX.$$$", testkit::RecordBytes({{"a/", "A"}}));
    fs.SetDirectoryWritable(false);
    const testkit::CommandResult result = RunCommand({"import", "-"}, "http://b/\tB\n");
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_NE(result.err.find("orbilex: the current directory: Permission denied (runtime error 005 at "),
              std::string::npos)
        << result.err;
    // Refusing to go on must also leave the data file byte for byte as it was.
    EXPECT_EQ(fs.Contents(kWww), testkit::RecordBytes({{"a/", "A"}}));
  }
  {
    // An I/O error at any sync of the directory, which makes the names of
    // the journal and the new data file durable, is named with the
    // system's reason, like that of any other call.
    std::vector<long> directorySyncs;
    {
      // A first run without any failure, whose log gives the numbers of the calls that sync the
      // directory. The runs below must start from the same file and input, or those numbers would
      // point at other calls.
      testkit::FaultFileSystem fs;
      testkit::ScopedFileSystem installed(fs);
      fs.PutFile(kWww, testkit::RecordBytes({{"a/", "A"}}));
      ASSERT_EQ(RunCommand({"import", "-"}, "http://b/\tB\n").exitCode, 0);
      for (const testkit::OperationRecord& call : fs.Log())
        if (call.operation == testkit::FileOperation::Fsync && call.target == ".") directorySyncs.push_back(call.number);
    }
    // Without this the loop below could run zero times and the block would pass with nothing
    // tested.
    ASSERT_GE(directorySyncs.size(), 2u);
    for (long sync : directorySyncs) {
      SCOPED_TRACE(sync);
      // A fresh file system for each failure, so that the calls are counted from the start again
      // and nothing remains of the previous run.
      testkit::FaultFileSystem fs;
      testkit::ScopedFileSystem installed(fs);
      fs.PutFile(kWww, testkit::RecordBytes({{"a/", "A"}}));
      fs.FailAt(sync, EIO);
      const testkit::CommandResult result = RunCommand({"import", "-"}, "http://b/\tB\n");
      EXPECT_EQ(result.exitCode, 160);
      EXPECT_TRUE(result.err.starts_with("orbilex: the current directory: Input/output error (runtime error 160 at "))
          << result.err;
    }
  }
  {
    testkit::TempDirectory directory;
    const testkit::CommandResult result = RunCommand({"import", "absent.tsv"});
    EXPECT_EQ(result.exitCode, 2);
    // Compared in full: a missing input file gets the plain system reason, without the runtime
    // error number that the failures above carry.
    EXPECT_EQ(result.err, "orbilex: absent.tsv: No such file or directory\n");
    EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orbilex
