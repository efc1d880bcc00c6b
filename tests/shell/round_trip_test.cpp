// Export in every format, then import into an empty directory: the data
// files come out byte for byte the same, for entries with every byte value
// the Add form can store.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/exchange_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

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
    EXPECT_EQ(exported.err, "");

    std::filesystem::current_path(root);
    std::filesystem::create_directory(format);
    const testkit::CommandResult imported = testkit::RunCommand({"-C", format, "import", "-"}, exported.out);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    const bool vcard = std::string(format) == "vcard";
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

}  // namespace
}  // namespace orbilex
