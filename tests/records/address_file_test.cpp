/*
 * Checks the records of an address file byte by byte, then the reading, copying and removal of
 * whole files of them. A record is 142 bytes: two fields of 71, each a length byte and room for 70
 * characters. Expected bytes are mostly built by hand, so that a mistake made alike in writing and
 * reading cannot hide. A RecordFile is created or opened before use, and closed before a test
 * compares the records written through it. Where an operation must stop the program, the test
 * looks at its exit code.
 */
#include "records/address_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/data_file_fixture.h"
#include "support/platform_error.h"
#include "testkit/console_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::Entry;
using testkit::ExitCodeOf;
using testkit::ReadEntries;
using testkit::ReadFileBytes;
using testkit::WriteDataFile;
using testkit::WriteFileBytes;

using AddressFileTest = testkit::ConsoleTestInDirectory;

TEST(AddressRecordTest, AFilledRecordHoldsOnlyItsTextsWhateverItHeldBefore) {
  AddressRecord record;
  // Bytes left from before would show as 0xFF, since the expected record is zero wherever no text
  // stands.
  record.Stored().fill(0xFF);
  record.Fill("ab", std::string(75, 'y'));
  AddressRecord::Bytes expected{};
  expected[0] = 2;
  expected[1] = 'a';
  expected[2] = 'b';
  // The 75 characters are cut to the 70 that fit, and the length byte tells the cut length.
  expected[71] = 70;
  std::fill(expected.begin() + 72, expected.end(), 'y');
  EXPECT_EQ(record.Stored(), expected);
  // The shorter texts must also clear what the first filling left: "ab" and all but one of the 70
  // characters.
  record.Fill("", "z");
  expected.fill(0);
  expected[71] = 1;
  expected[72] = 'z';
  EXPECT_EQ(record.Stored(), expected);
}

TEST_F(AddressFileTest, ARecordIsWrittenAsItsKnownBytesAndReadBack) {
  std::string expected(142, '\0');
  expected[0] = 2;
  expected.replace(1, 2, "ab");
  expected[71] = 3;
  expected.replace(72, 3, "xyz");

  RecordFile file;
  file.Create("orblex.000");
  file.WriteRecord(AddressRecord::Make("ab", "xyz"));
  file.WriteRecord(AddressRecord::Make(std::string(75, 'a'), ""));
  file.Close();
  std::string bytes = ReadFileBytes("orblex.000");
  ASSERT_EQ(bytes.size(), 284u);
  EXPECT_EQ(bytes.substr(0, 142), expected);
  EXPECT_EQ(static_cast<unsigned char>(bytes[142]), 70);  // cut to the field's capacity
  EXPECT_EQ(bytes.substr(143, 70), std::string(70, 'a'));
  // The second record's description starts at 142 + 71 = 213: a zero length, then 70 zero bytes.
  EXPECT_EQ(bytes.substr(213), std::string(71, '\0'));

  AddressRecord record;
  file.OpenExisting("orblex.000");
  EXPECT_EQ(file.RecordCount(), 2);
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), "ab");
  EXPECT_EQ(record.Description(), "xyz");
  EXPECT_FALSE(file.AtEnd());
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), std::string(70, 'a'));
  // The end is reached as soon as the last record has been read, without a further read that
  // fails.
  EXPECT_TRUE(file.AtEnd());
  file.Close();
}

TEST_F(AddressFileTest, BytesAfterTheLengthAreIgnoredAndOversizedLengthsStayInTheirField) {
  std::string bytes(142, 'A');
  // A length of 200 must be taken as 70; otherwise the address would run on into the description's
  // bytes.
  bytes[0] = static_cast<char>(200);
  bytes.replace(71, 71, std::string(71, 'D'));
  bytes[71] = static_cast<char>(255);
  std::string shortOnes(142, '#');  // junk after each string's last character
  shortOnes[0] = 1;
  shortOnes[71] = 0;
  WriteFileBytes("orblex.001", bytes + shortOnes);

  RecordFile file;
  AddressRecord record;
  file.OpenExisting("orblex.001");
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), std::string(70, 'A'));
  EXPECT_EQ(record.Description(), std::string(70, 'D'));
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), "#");
  EXPECT_EQ(record.Description(), "");
  file.Close();
}

TEST_F(AddressFileTest, APartialLastRecordStopsTheReadWithCode100) {
  WriteFileBytes("orblex.002", testkit::RecordBytes({{"one", "1"}, {"two", "2"}}) + std::string(16, 'x'));
  RecordFile file;
  AddressRecord record;
  file.OpenExisting("orblex.002");
  // The file has 2 * 142 + 16 = 300 bytes. The 16 left over are not counted as a record, yet they
  // keep the file from being at its end, so the third read is tried and stops.
  EXPECT_EQ(file.RecordCount(), 2);
  file.ReadRecord(record);
  file.ReadRecord(record);
  EXPECT_EQ(record.Address(), "two");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(ExitCodeOf([&] { file.ReadRecord(record); }), kReadPastEnd);
}

TEST_F(AddressFileTest, CopyingAnEmptyFileStopsWithCode100) {
  WriteFileBytes("orblex.003", "");
  RecordFile source, target;
  source.OpenExisting("orblex.003");
  target.Create("ORBLEX.$$$");
  EXPECT_EQ(ExitCodeOf([&] { CopyRecords(source, target); }), kReadPastEnd);
  // The target was created before the copy stopped, so it stays behind, empty.
  EXPECT_EQ(ReadFileBytes("ORBLEX.$$$"), "");
}

TEST_F(AddressFileTest, CopyRecordsKeepsTheOrderOfALongFile) {
  // More records than one read-ahead holds, so refills start mid-record.
  std::vector<Entry> entries;
  for (int i = 0; i < 1000; ++i) entries.emplace_back("site" + std::to_string(i), "entry " + std::to_string(i));
  WriteDataFile("orblex.000", entries);
  RecordFile source, target;
  source.OpenExisting("orblex.000");
  target.Create("ORBLEX.$$$");
  CopyRecords(source, target);
  source.Close();
  target.Close();
  EXPECT_EQ(ReadEntries("ORBLEX.$$$"), entries);
  // Equal entries could still differ in the bytes after their texts, so the files are compared as
  // well.
  EXPECT_EQ(ReadFileBytes("ORBLEX.$$$"), ReadFileBytes("orblex.000"));
}

TEST_F(AddressFileTest, RemoveIfEmptyDeletesOnlyAFileWithoutRecords) {
  WriteFileBytes("orblex.000", "");
  WriteDataFile("ORBLEX.001", {{"a", "b"}});
  WriteFileBytes("orblex.002", std::string(100, 'x'));  // less than one record
  RemoveIfEmpty("orblex.000");
  // The file on disk is named in capitals, so it is found whatever the case of the name and kept
  // for its record.
  RemoveIfEmpty("orblex.001");
  RemoveIfEmpty("orblex.002");
  EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{"ORBLEX.001"});
  // A missing file is not taken for an empty one: it stops the program.
  EXPECT_EQ(ExitCodeOf([] { RemoveIfEmpty("orblex.003"); }), kFileMissing);
}

}  // namespace
}  // namespace orbilex
