// Export in every format, then import into an empty directory: the data
// files come out byte for byte the same, for entries with every byte value
// the Add form can store.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/exchange_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

// How many entries of the categories hold the bell (code 7).
std::size_t EntriesWithTheBell(const testkit::StoredBooks& books, bool emailOnly) {
  std::size_t count = 0;
  for (Category category : kAllCategories)
    if (!emailOnly || category == Category::Email)
      for (const auto& [address, description] : books[IndexOf(category)])
        if ((address + description).find('\a') != std::string::npos) ++count;
  return count;
}

TEST(RoundTripTest, ExportThenImportIntoAnEmptyDirectoryGivesTheSameDataFiles) {
  testkit::TempDirectory directory;
  const std::filesystem::path root = std::filesystem::current_path();
  std::filesystem::create_directory("books");
  std::filesystem::current_path(root / "books");
  const testkit::StoredBooks books = testkit::EveryByteBooks();
  for (Category category : kAllCategories) testkit::WriteDataFile(StorageOf(category).dataFile, books[IndexOf(category)]);

  for (const char* format : {"tsv", "csv", "html", "vcard", "json"}) {
    SCOPED_TRACE(format);
    std::filesystem::current_path(root);
    const testkit::CommandResult exported = testkit::RunCommand({"-C", "books", "export", std::string("--format=") + format});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // A bookmark file and a vCard have no character for the bell: said of
    // each entry that holds one, which is written all the same.
    const bool vcard = std::string(format) == "vcard";
    const std::string note = std::string(format) == "html" ? ": the bell (code 7) is no character of a bookmark file: written as &#7;"
                             : vcard ? ": the bell (code 7) is no character of a vCard: written as it is"
                                     : "";
    std::istringstream notes(exported.err);
    std::size_t notesGiven = 0;
    for (std::string line; std::getline(notes, line); ++notesGiven)
      EXPECT_TRUE(!note.empty() && line.starts_with("orbilex: export: ") && line.ends_with(note)) << line;
    EXPECT_EQ(notesGiven, note.empty() ? 0 : EntriesWithTheBell(books, vcard)) << exported.err;

    std::filesystem::current_path(root);
    std::filesystem::create_directory(format);
    const testkit::CommandResult imported = testkit::RunCommand({"-C", format, "import", "-"}, exported.out);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    const std::size_t count = vcard ? books[0].size()
                                    : books[0].size() + books[1].size() + books[2].size() + books[3].size();
    EXPECT_EQ(imported.err, "orbilex: import: " + std::to_string(count) + " stored, 0 skipped as already there, 0 refused\n");
    for (Category category : kAllCategories) {
      const std::string name(StorageOf(category).dataFile);
      if (vcard && category != Category::Email) {
        EXPECT_FALSE(testkit::PathExists(name)) << name;
        continue;
      }
      EXPECT_EQ(testkit::ReadFileBytes(name), testkit::ReadFileBytes((root / "books" / name).string())) << name;
    }
    EXPECT_EQ(testkit::DirectoryNames().size(), vcard ? 1u : 4u);
  }
  std::filesystem::current_path(root);
}

// What the Add form stores but no import takes (a line end, Ctrl-J typed
// into a field; an E-Mail address that is none) goes out as it stands and
// is refused on the way back in, with the reason.
TEST(RoundTripTest, WhatNoImportTakesGoesOutAndIsRefusedOnTheWayBack) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(StorageOf(Category::Email).dataFile, {{"x@", "no domain"}, {"a@b.example", "two\nlines"}});
  const testkit::CommandResult exported = testkit::RunCommand({"export"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  std::filesystem::create_directory("again");
  const testkit::CommandResult imported = testkit::RunCommand({"-C", "again", "import", "-"}, exported.out);
  EXPECT_EQ(imported.exitCode, 1);
  EXPECT_EQ(imported.err,
            "orbilex: (standard input):1: refused, an E-Mail address with nothing after the @, which no address "
            "has: x@\n"
            "orbilex: (standard input):2: refused, the description holds a line end (code 10), at which the screen "
            "breaks the line: a@b.example\n"
            "orbilex: import: 0 stored, 0 skipped as already there, 2 refused\n");
}

}  // namespace
}  // namespace orbilex
