#include "addressbook/add_address.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "addressbook/displays.h"
#include "addressbook/fault_books.h"
#include "console/text_screen.h"
#include "testkit/data_file_fixture.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/screen_text.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::DirectoryNames;
using testkit::Entry;
using testkit::ExitCodeOf;
using testkit::ReadEntries;
using testkit::ReadFileBytes;
using testkit::RecordBytes;
using testkit::RowText;
using testkit::WriteDataFile;

struct CategoryCase {
  Category category;
  std::string dataFile;
  std::string prefix;
  int addressLimit;
};

const CategoryCase kCategories[] = {
    {Category::Email, "orblex.000", "", 55},
    {Category::Ftp, "orblex.001", "ftp://", 49},
    {Category::Telnet, "orblex.002", "telnet://", 46},
    {Category::Www, "orblex.003", "http://", 48},
};

// In file order, newest first: a new entry is expected in front of these two.
const std::vector<Entry> kOldEntries = {{"second@old.example", "older one"}, {"first@old.example", "oldest"}};

TEST(AddAddress, StoresTheNewEntryFirstWithinTheFieldLimits) {
  for (const CategoryCase& c : kCategories) {
    SCOPED_TRACE(c.dataFile);
    testkit::OperationSession s;
    WriteDataFile(c.dataFile, kOldEntries);
    // Three characters too many for each field; the field ignores them.
    std::string typed = "@" + std::string(c.addressLimit + 2, 'a');
    // 57 characters, of which the first 55 are expected to stay: the 54 d's and the x. The
    // differing tail shows that the end is cut and not the start.
    std::string description = std::string(54, 'd') + "xyz";
    std::string addressRow, descriptionRow;
    Byte fieldAttribute = 0;
    // The row is captured before Enter is played, while the address field still holds the typed
    // text; after the call the form may no longer be there to look at.
    s.keys.Keys(typed).Then([&] { addressRow = RowText(Display().cells, 10); }).Key(13);
    s.keys.Keys(description).Then([&] {
      descriptionRow = RowText(Display().cells, 11);
      // Column 22 is the first one after the 21-character label, so this is the colour of the
      // address field while the description is being typed.
      fieldAttribute = Display().cells.AttributeAt(22, 10);
    });
    s.keys.Key(13);

    AddAddress(c.category);

    std::string stored = typed.substr(0, c.addressLimit);
    // Label 21, prefix and address 55, and 4 blanks make the full 80 columns; the comparison would
    // also catch a character spilling past the field.
    EXPECT_EQ(addressRow, "# INTERNET ADDRESS : " + c.prefix + stored + "    ");
    EXPECT_EQ(descriptionRow, "# DESCRIPTION      : " + description.substr(0, 55) + "    ");
    EXPECT_EQ(fieldAttribute, Attribute(14, 1));
    std::vector<Entry> expected = {{stored, description.substr(0, 55)}};
    expected.insert(expected.end(), kOldEntries.begin(), kOldEntries.end());
    EXPECT_EQ(ReadEntries(c.dataFile), expected);
    // The data file alone may remain: neither the scratch file nor the owner marker is left.
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{c.dataFile});
    EXPECT_FALSE(Display().cursorVisible);
    EXPECT_TRUE(s.keys.ScriptDone());
  }
}

// Runs all 16 combinations of category, ending key and presence of a data file. Only the ending
// key follows the address, so a form that went on to ask for a description would find no key
// scripted for it.
TEST(AddAddress, AnEmptyAddressLeavesTheCategoryAsItWas) {
  for (const CategoryCase& c : kCategories) {
    for (Byte ending : {Byte{13}, Byte{27}}) {
      for (bool hadEntries : {true, false}) {
        SCOPED_TRACE(c.dataFile + (ending == 13 ? " Enter" : " Esc") + (hadEntries ? " with entries" : " empty"));
        testkit::OperationSession s;
        if (hadEntries) WriteDataFile(c.dataFile, kOldEntries);
        // Typed and then abandoned with Esc, or nothing typed before Enter;
        // no description is asked for either way.
        if (ending == 27) s.keys.Keys("abc@d");
        s.keys.Key(ending);

        AddAddress(c.category);

        EXPECT_TRUE(s.keys.ScriptDone());
        if (hadEntries) {
          // Compared as raw bytes, not as parsed entries, so that even a change in the unused part
          // of a record would show.
          EXPECT_EQ(ReadFileBytes(c.dataFile), RecordBytes(kOldEntries));
          EXPECT_EQ(DirectoryNames(), std::vector<std::string>{c.dataFile});
        } else {
          // A category that had no data file must not gain an empty one.
          EXPECT_EQ(DirectoryNames(), std::vector<std::string>{});
        }
      }
    }
  }
}

// An address typed into a category's form, with "note" as its
// description, and what is stored of it; nothing when a message refuses it.
struct TypedAddress {
  Category category;
  std::string typed;
  std::optional<std::string> stored;
};

// Types the address and checks what is stored in front of the old entries,
// or that the framed message row (columns 25 to 56) refuses it, its text
// from the column given in bright green.
void ExpectTyped(const TypedAddress& c, const std::string& messageRow, int messageColumn) {
  SCOPED_TRACE(c.typed);
  testkit::OperationSession s;
  const std::string_view dataFile = StorageOf(c.category).dataFile;
  WriteDataFile(dataFile, kOldEntries);
  std::string message;
  s.keys.Keys(c.typed).Key(13).Keys("note").Key(13);
  if (!c.stored) s.keys.Then([&] { message = RowText(Display().cells, 11, 25, 56); }).Key(' ');

  AddAddress(c.category);

  std::vector<Entry> expected = kOldEntries;
  if (c.stored) {
    expected.insert(expected.begin(), {*c.stored, "note"});
  } else {
    EXPECT_EQ(message, messageRow);
    EXPECT_EQ(Display().cells.AttributeAt(messageColumn, 11), Attribute(10, 0));
  }
  EXPECT_EQ(ReadEntries(dataFile), expected);
  EXPECT_TRUE(s.keys.ScriptDone());
}

TEST(AddAddress, OnlyEmailAddressesNeedAnAtSign) {
  const TypedAddress cases[] = {
      {Category::Email, "nobody.example.com", std::nullopt},
      {Category::Email, "   ", std::nullopt},
      {Category::Email, "@", "@"},
      {Category::Email, "x@", "x@"},
      {Category::Ftp, "   ", "   "},
      {Category::Www, "no.at.sign", "no.at.sign"},
  };
  for (const TypedAddress& c : cases) ExpectTyped(c, "?    INVALID E-MAIL ADDRESS    ?", 30);
}

// An address typed or pasted as a browser copies it, with the prefix the
// form writes in front of it, is stored without that prefix; an https link
// in the WWW form is refused with a message, as the E-Mail form refuses an
// address without "@".
TEST(AddAddress, TakesTheCategorysPrefixOnceAndRefusesAnHttpsLink) {
  const TypedAddress cases[] = {
      {Category::Www, "http://www.example.com/", "www.example.com/"},
      {Category::Www, "HTTP://Example.com/", "Example.com/"},
      {Category::Ftp, "ftp://ftp.example.org/pub", "ftp.example.org/pub"},
      {Category::Telnet, "telnet://bbs.example:23", "bbs.example:23"},
      {Category::Ftp, "http://not.its.prefix/", "http://not.its.prefix/"},
      {Category::Www, "www.example.com/http://", "www.example.com/http://"},
      {Category::Email, "mailto:a@example.org", "mailto:a@example.org"},
      {Category::Www, "https://secure.example/", std::nullopt},
      {Category::Www, "HTTPS://secure.example/", std::nullopt},
      {Category::Ftp, "https://secure.example/", "https://secure.example/"},
  };
  for (const TypedAddress& c : cases) ExpectTyped(c, "?TYPE THE SITE WITHOUT https://?", 26);
}

TEST(AddAddress, ThePrefixAloneIsNoAddress) {
  testkit::OperationSession s;
  WriteDataFile("orblex.003", kOldEntries);
  s.keys.Keys("http://").Key(13).Keys("note").Key(13);
  AddAddress(Category::Www);
  EXPECT_EQ(ReadFileBytes("orblex.003"), RecordBytes(kOldEntries));
  EXPECT_TRUE(s.keys.ScriptDone());
}

// Esc in the second field drops only the half-typed description; in the address field it would
// drop the whole entry.
TEST(AddAddress, EscInTheDescriptionStoresTheEntryWithoutOne) {
  testkit::OperationSession s;
  s.keys.Keys("ftp.example.org").Key(13).Keys("half typed").Key(27);
  AddAddress(Category::Ftp);
  EXPECT_EQ(ReadEntries("orblex.001"), (std::vector<Entry>{{"ftp.example.org", ""}}));
}

// The file steps in order, each marked '+' when the WorkingIndicator is
// shown at that moment; an entry is typed every time.
TEST(AddAddress, ShowsTheWorkingIndicatorWhileFilesAreWorked) {
  struct Case {
    Category category;
    bool hadEntries;
    bool shownAtFirstCall;
    std::vector<std::string> steps;
  } cases[] = {
      // The data file is tested before the form. The owner marker holds the
      // new entry before the new file is begun, beside the data file, and
      // goes once the new file has taken the data file's place.
      {Category::Email, true, true,
       {"+open orblex.000", "+close orblex.000", "-open orblex.000", "-create ORBLEX.OWN", "-open ORBLEX.NEW", "-close orblex.000",
        "-close ORBLEX.NEW", "-close ORBLEX.OWN", "-delete ORBLEX.OWN"}},
      {Category::Ftp, true, true,
       {"+open orblex.001", "+close orblex.001", "+open orblex.001", "+create ORBLEX.OWN", "+open ORBLEX.NEW", "+close orblex.001",
        "+close ORBLEX.NEW", "+close ORBLEX.OWN", "+delete ORBLEX.OWN"}},
      {Category::Telnet, true, true,
       {"+open orblex.002", "+close orblex.002", "+open orblex.002", "+create ORBLEX.OWN", "+open ORBLEX.NEW", "+close orblex.002",
        "+close ORBLEX.NEW", "+close ORBLEX.OWN", "+delete ORBLEX.OWN"}},
      {Category::Www, true, false,
       {"+open orblex.003", "+close orblex.003", "+open orblex.003", "+create ORBLEX.OWN", "+open ORBLEX.NEW", "+close orblex.003",
        "+close ORBLEX.NEW", "+close ORBLEX.OWN", "+delete ORBLEX.OWN"}},
      {Category::Email, false, true, {"-create ORBLEX.OWN", "-open ORBLEX.NEW", "-close ORBLEX.NEW", "-close ORBLEX.OWN",
        "-delete ORBLEX.OWN"}},
      {Category::Ftp, false, true, {"+create ORBLEX.OWN", "+open ORBLEX.NEW", "+close ORBLEX.NEW", "+close ORBLEX.OWN",
        "+delete ORBLEX.OWN"}},
      {Category::Telnet, false, true, {"-create ORBLEX.OWN", "-open ORBLEX.NEW", "-close ORBLEX.NEW", "-close ORBLEX.OWN",
        "-delete ORBLEX.OWN"}},
      {Category::Www, false, false, {"-create ORBLEX.OWN", "-open ORBLEX.NEW", "-close ORBLEX.NEW", "-close ORBLEX.OWN",
        "-delete ORBLEX.OWN"}},
  };
  for (const Case& c : cases) {
    const std::string dataFile(StorageOf(c.category).dataFile);
    SCOPED_TRACE(dataFile);
    testkit::OperationSession s;
    if (c.hadEntries) WriteDataFile(dataFile, kOldEntries);
    s.keys.Keys("a@b").Key(13).Key(13);
    testkit::RecordingFileSystem files;

    AddAddress(c.category);

    EXPECT_EQ(files.ShownAtFirstCall(), c.shownAtFirstCall);
    EXPECT_EQ(files.Steps(), c.steps);
    EXPECT_EQ(files.OpenFiles(), 0);
    // Hidden at the end: the text stays in black on black.
    EXPECT_EQ(RowText(Display().cells, 25, 69, 78), "Working...");
    EXPECT_EQ(Display().cells.AttributeAt(69, 25), Attribute(0, 0));
  }
}

// While the form waits for the user the data file holds every entry and
// nothing else of the Add is on disk: a stop there changes nothing.
TEST(AddAddress, WhileTheFormIsShownTheEntriesStayInTheDataFile) {
  testkit::OperationSession s;
  WriteDataFile("orblex.003", kOldEntries);
  std::string dataWhileShown;
  std::vector<std::string> namesWhileShown;
  std::string screenWhileShown;
  s.keys.Then([&] {
    dataWhileShown = ReadFileBytes("orblex.003");
    namesWhileShown = DirectoryNames();
    screenWhileShown = testkit::ScreenText(Display().cells, 9, 13);
  });
  s.keys.Break();

  EXPECT_EQ(ExitCodeOf([] { AddAddress(Category::Www); }), 255);

  EXPECT_EQ(screenWhileShown,
            " " + std::string(79, ' ') + "\n"
            "# INTERNET ADDRESS : http://" + std::string(52, ' ') + "\n"
            "# DESCRIPTION      :" + std::string(60, ' ') + "\n"
            "#" + std::string(79, ' ') + "\n" +
            std::string(79, '#') + " \n");
  EXPECT_EQ(Display().cells.AttributeAt(1, 13), Attribute(1, 0));
  EXPECT_EQ(Display().cells.AttributeAt(2, 12), Attribute(15, 1));
  EXPECT_EQ(dataWhileShown, RecordBytes(kOldEntries));
  EXPECT_EQ(namesWhileShown, std::vector<std::string>{"orblex.003"});
  // A break there leaves the files just so.
  EXPECT_EQ(ReadFileBytes("orblex.003"), RecordBytes(kOldEntries));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"orblex.003"});
}

TEST(AddAddress, KeepsAnUpperCaseDataFileUnderItsOwnName) {
  testkit::OperationSession s;
  WriteDataFile("ORBLEX.003", kOldEntries);
  s.keys.Keys("www.example.org").Key(13).Keys("new").Key(13);
  AddAddress(Category::Www);
  // A single name proves that the file was rewritten under its existing spelling, with no
  // lower-case twin beside it.
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"ORBLEX.003"});
  EXPECT_EQ(ReadEntries("ORBLEX.003").front(), (Entry{"www.example.org", "new"}));
  EXPECT_EQ(ReadEntries("ORBLEX.003").size(), 3u);
}

TEST(AddAddress, StopsBeforeTheFormWhenTheDataFileCannotBeChanged) {
  struct Case {
    const char* what;
    std::string bytes;
    bool readOnly;
    int code;
  } cases[] = {
      {"read-only", RecordBytes(kOldEntries), true, kAccessDenied},
      {"partial record", RecordBytes(kOldEntries) + std::string(16, 'x'), false, kReadPastEnd},
      {"no record", "", false, kReadPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::OperationSession s;
    testkit::WriteFileBytes("orblex.002", c.bytes);
    if (c.readOnly) ::chmod("orblex.002", 0444);

    EXPECT_EQ(ExitCodeOf([] { AddAddress(Category::Telnet); }), c.code);

    EXPECT_EQ(ReadFileBytes("orblex.002"), c.bytes);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"orblex.002"});
    EXPECT_EQ(s.keys.KeysWaitedFor(), 0);
  }
}

// A disk too full for the new file stops the Add after the form with 101;
// the data file holds its old entries. The next start has no room to finish
// the Add either: it removes the unfinished new file and says so.
TEST(AddAddress, AFullDiskStopsWithTheOldEntriesStillOnDisk) {
  testkit::OperationSession s;
  WriteDataFile("orblex.001", kOldEntries);
  s.keys.Keys("ftp.example.org").Key(13).Key(13);
  testkit::RecordingFileSystem files;
  files.FailWritesTo("ORBLEX.NEW", ENOSPC);

  EXPECT_EQ(ExitCodeOf([] { AddAddress(Category::Ftp); }), kDiskFull);

  EXPECT_EQ(ReadFileBytes("orblex.001"), RecordBytes(kOldEntries));
  EXPECT_TRUE(s.keys.ScriptDone());
  EXPECT_EQ(testkit::RecoverAsAtStartUp(), std::nullopt);
  EXPECT_EQ(testkit::BoxMessagesSeen(), std::vector<std::string>{std::string(kEntryNotAdded)});
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"orblex.001"});
  EXPECT_EQ(ReadFileBytes("orblex.001"), RecordBytes(kOldEntries));
}

}  // namespace
}  // namespace orbilex
