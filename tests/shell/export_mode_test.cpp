// orbilex export: the categories asked for, in their order, newest first;
// no file changed; a category emptied by a stop is put back before it is
// read; a standard output that takes nothing is an error.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/category_storage.h"
#include "records/owner_marker.h"
#include "records/scratch_copy.h"
#include "shell/command_line.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::RunCommand;

void PutBooks() {
  testkit::WriteDataFile(StorageOf(Category::Email).dataFile, {{"b@x", "Bee"}, {"a@x", "Ay"}});
  testkit::WriteDataFile(StorageOf(Category::Telnet).dataFile, {{"bbs", "Board"}});
  testkit::WriteDataFile(StorageOf(Category::Www).dataFile, {{"w/", "Web"}});
}

// Every name with its bytes and its time of change.
std::string Listing() {
  std::string listing;
  for (const std::string& name : testkit::DirectoryNames())
    listing += name + " " + std::to_string(std::filesystem::last_write_time(name).time_since_epoch().count()) + " " +
               testkit::ReadFileBytes(name) + "\n";
  return listing;
}

TEST(ExportModeTest, WritesTheCategoriesAskedForInTheirOrderAndChangesNoFile) {
  testkit::TempDirectory directory;
  PutBooks();
  const std::string before = Listing();
  testkit::CommandResult result = RunCommand({"export", "www", "email", "ftp"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "http://w/\tWeb\nb@x\tBee\na@x\tAy\n");
  result = RunCommand({"export", "--format=json", "telnet"});
  EXPECT_EQ(result.out, "{\"category\":\"telnet\",\"address\":\"telnet://bbs\",\"description\":\"Board\"}\n");
  EXPECT_EQ(RunCommand({"export", "--format", "vcard"}).exitCode, 0);
  EXPECT_EQ(Listing(), before);
}

// The bell (Ctrl-G typed into a field) goes out as itself in the form each
// format has; where a format has none, standard error names the entry.
TEST(ExportModeTest, SaysOfEachEntryWhatItsFormatCannotHold) {
  testkit::TempDirectory directory;
  testkit::WriteDataFile(StorageOf(Category::Www).dataFile, {{"bell.example/", "ring \a"}, {"plain.example/", "x"}});
  testkit::CommandResult result = RunCommand({"export", "--format=html"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("<A HREF=\"http://bell.example/\">ring &#7;</A>"), std::string::npos) << result.out;
  EXPECT_EQ(result.err,
            "orbilex: export: http://bell.example/: the bell (code 7) is no character of a bookmark file: written "
            "as &#7;\n");
  result = RunCommand({"export", "--format=json"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\"description\":\"ring \\u0007\""), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST(ExportModeTest, PutsBackWhatAStoppedRebuildLeftBeforeItReads) {
  testkit::TempDirectory directory;
  PutBooks();
  // An Add to WWW stopped while its form was shown: the data file empty,
  // the entries in the scratch file, the marker saying whose they are.
  testkit::WriteFileBytes(ScratchFile, testkit::ReadFileBytes(StorageOf(Category::Www).dataFile));
  testkit::WriteFileBytes(StorageOf(Category::Www).dataFile, "");
  OwnerMarker marker{Category::Www, RebuildOperation::Add, RebuildPhase::Rebuilding, true, std::nullopt, 1, std::nullopt};
  const OwnerMarkerBytes bytes = EncodeOwnerMarker(marker);
  testkit::WriteFileBytes(OwnerMarkerFile, std::string(bytes.begin(), bytes.end()));
  for (const char* mode : {"export", "query"}) {
    SCOPED_TRACE(mode);
    const testkit::CommandResult result =
        RunCommand(std::string(mode) == "export" ? std::vector<std::string>{"export", "www"}
                                                 : std::vector<std::string>{"query", "x"});
    if (std::string(mode) == "export") {
      EXPECT_EQ(result.out, "http://w/\tWeb\n");
      EXPECT_EQ(result.err, "orbilex: entries restored after a stop\n");
    } else {
      EXPECT_EQ(result.err, "");  // nothing left to put back
    }
  }
  EXPECT_EQ(testkit::DirectoryNames(), (std::vector<std::string>{"orblex.000", "orblex.002", "orblex.003"}));
}

TEST(ExportModeTest, AStandardOutputThatTakesNothingEndsWithTheCodeOfAFullDisk) {
  testkit::TempDirectory directory;
  PutBooks();
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  const int code = RunCommandLine({"export"}, [] { return 0; }, CommandStreams{stdin, full, err});
  std::fclose(full);
  std::rewind(err);
  char message[200] = {};
  std::fread(message, 1, sizeof message - 1, err);
  std::fclose(err);
  EXPECT_EQ(code, 101);
  EXPECT_STREQ(message, "orbilex: standard output: No space left on device\n");
}

TEST(ExportModeTest, ADamagedDataFileNamesTheFile) {
  testkit::TempDirectory directory;
  testkit::WriteFileBytes(StorageOf(Category::Ftp).dataFile, std::string(200, 'x'));
  const testkit::CommandResult result = RunCommand({"export", "ftp"});
  EXPECT_EQ(result.exitCode, 100);
  EXPECT_TRUE(result.err.starts_with("orbilex: orblex.001: a record read came back short (not a whole number of "
                                     "142-byte records) (runtime error 100 at "))
      << result.err;
}

}  // namespace
}  // namespace orbilex
