#include "support/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/platform_error.h"
#include "testkit/fault_file_system.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::PathExists;
using testkit::ReadFileBytes;
using testkit::WriteFileBytes;

class DosFileTest : public ::testing::Test {
 protected:
  testkit::TempDirectory directory;
};

TEST_F(DosFileTest, PresenceIgnoresLetterCaseAndCountsOnlyFiles) {
  WriteFileBytes("ORBLEX.003", "x");
  WriteFileBytes("report.txt", "x");
  ::chmod("report.txt", 0444);
  ::mkdir("orblex.001", 0755);
  struct Case {
    const char* name;
    bool present;
  } cases[] = {
      {"orblex.003", true},   // stored upper case, asked lower case
      {"Orblex.003", true},
      {"REPORT.TXT", true},   // read-only files count as present
      {"orblex.001", false},  // a directory of that name is no file
      {"orblex.002", false},
      {"", false},
      {"../orblex.003", false},  // only the current directory is looked at
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.present) << c.name;
}

TEST_F(DosFileTest, CreateTruncatesTheEntryOfAnySpellingAndKeepsIt) {
  WriteFileBytes("ORBLEX.$$$", "old contents");
  DosFile file;
  ASSERT_EQ(file.Create("orblex.$$$").code, kNoFailure);
  EXPECT_EQ(file.Name(), "ORBLEX.$$$");
  ASSERT_EQ(file.Write("new", 3).code, kNoFailure);
  ASSERT_EQ(file.Close().code, kNoFailure);
  EXPECT_EQ(ReadFileBytes("ORBLEX.$$$"), "new");
  EXPECT_FALSE(PathExists("orblex.$$$"));

  // A name not present yet is created as it is spelled.
  ASSERT_EQ(file.Create("orblex.000").code, kNoFailure);
  EXPECT_EQ(file.Name(), "orblex.000");
  EXPECT_TRUE(PathExists("orblex.000"));
}

TEST_F(DosFileTest, TheExactSpellingWinsWhenTwoSpellingsExist) {
  WriteFileBytes("ORBLEX.000", "upper");
  WriteFileBytes("orblex.000", "lower");
  DosFile file;
  ASSERT_EQ(file.OpenExisting("orblex.000").code, kNoFailure);
  EXPECT_EQ(file.Name(), "orblex.000");
  ASSERT_EQ(file.OpenExisting("ORBLEX.000").code, kNoFailure);
  EXPECT_EQ(file.Name(), "ORBLEX.000");
  ASSERT_EQ(DeleteFile("orblex.000").code, kNoFailure);
  EXPECT_EQ(ReadFileBytes("ORBLEX.000"), "upper");
}

TEST_F(DosFileTest, RefusedOpensCreatesAndDeletesGiveTheirCodes) {
  WriteFileBytes("locked.dat", "keep");
  ::chmod("locked.dat", 0444);
  ::mkdir("folder", 0755);
  DosFile file;
  // A file without write bits is read-only for every user, root included.
  EXPECT_EQ(file.OpenExisting("LOCKED.DAT").code, kAccessDenied);
  EXPECT_EQ(file.Create("locked.dat").code, kAccessDenied);
  EXPECT_EQ(ReadFileBytes("locked.dat"), "keep");
  EXPECT_EQ(file.OpenExisting("folder").code, kAccessDenied);
  EXPECT_EQ(file.Create("FOLDER").code, kAccessDenied);
  EXPECT_EQ(file.OpenExisting("absent.dat").code, kFileMissing);
  EXPECT_EQ(DeleteFile("absent.dat").code, kFileMissing);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(DosFileTest, EverySpellingIsFoundTheExactOneFirst) {
  WriteFileBytes("orblex.$$$", "a");
  WriteFileBytes("ORBLEX.$$$", "b");
  WriteFileBytes("Orblex.$$$", "c");
  WriteFileBytes("ORBLEX.$$", "d");
  std::vector<std::string> found;
  ASSERT_EQ(FindEverySpelling("ORBLEX.$$$", found).code, kNoFailure);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found.front(), "ORBLEX.$$$");
  std::sort(found.begin() + 1, found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"ORBLEX.$$$", "Orblex.$$$", "orblex.$$$"}));
  ASSERT_EQ(FindEverySpelling("orblex.$$$", found).code, kNoFailure);
  EXPECT_EQ(found.front(), "orblex.$$$");
  ASSERT_EQ(FindEverySpelling("ORBLEX.OWN", found).code, kNoFailure);
  EXPECT_TRUE(found.empty());
  ASSERT_EQ(FindEverySpelling("../ORBLEX.$$$", found).code, kNoFailure);
  EXPECT_TRUE(found.empty());
}

// Without a listing nobody can tell that a spelling is absent.
TEST(DosFileListingTest, AFailedListingGivesItsCodeForEverySpelling) {
  testkit::FaultFileSystem files;
  testkit::ScopedFileSystem scoped(files);
  files.PutFile("ORBLEX.$$$", "x");
  files.FailAt(1, EMFILE);
  std::vector<std::string> found{"stale"};
  EXPECT_EQ(FindEverySpelling("orblex.$$$", found).code, kNoFreeHandle);
  EXPECT_TRUE(found.empty());
}

// A directory listing that fails must not make a present file look absent:
// Add would then create the data file anew over its entries.
TEST(DosFileListingTest, AFailedListingStillFindsTheExactSpelling) {
  testkit::FaultFileSystem files;
  testkit::ScopedFileSystem scoped(files);
  files.PutFile("orblex.003", "x");
  files.FailAt(1, EMFILE);
  EXPECT_TRUE(FileExists("orblex.003"));
  files.FailAt(files.OperationCount() + 1, EMFILE);
  EXPECT_FALSE(FileExists("orblex.002"));
}

// Taken for absent, a data file would be created anew over its entries, and
// Add would miss the scratch file it made under the other spelling.
TEST(DosFileLookUpTest, ANameThatCannotBeLookedAtIsNeverTakenForAbsent) {
  testkit::FaultFileSystem files;
  testkit::ScopedFileSystem scoped(files);
  files.PutFile("ORBLEX.$$$", "x");
  // The listing works, the look at the entry does not: present.
  files.FailAt(files.OperationCount() + 2, EIO);
  EXPECT_TRUE(FileExists("orblex.$$$"));
  // No listing: the upper-case spelling is tried as well.
  files.FailAt(files.OperationCount() + 1, EMFILE);
  EXPECT_TRUE(FileExists("orblex.$$$"));
  files.FailAt(files.OperationCount() + 1, EMFILE);
  EXPECT_EQ(DeleteFile("orblex.$$$").code, kNoFailure);
  EXPECT_FALSE(files.Has("ORBLEX.$$$"));
}

}  // namespace
}  // namespace orbilex
