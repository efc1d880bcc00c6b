#include "support/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/platform_error.h"
#include "testkit/temp_directory.h"
#include "testkit/watched_file_system.h"

namespace orbilex {
namespace {

using testkit::ReadFileBytes;

// 300 distinct-looking bytes, written in pieces that do not line up with
// the buffer.
std::string Text300() {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

void WriteInPieces(TextFile& file, const std::string& text, std::size_t piece = 7) {
  for (std::size_t at = 0; at < text.size(); at += piece)
    ASSERT_EQ(file.Write(std::string_view(text).substr(at, piece)).code, kNoFailure);
}

class TextFileTest : public ::testing::Test {
 protected:
  testkit::TempDirectory folder;
  testkit::WatchedFileSystem files;
};

TEST_F(TextFileTest, ReachesTheFileInBlocksOf128AndTheRestAtTheClose) {
  TextFile file;
  ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
  WriteInPieces(file, Text300());
  EXPECT_EQ(files.WriteSizes("OUT.TXT"), (std::vector<std::size_t>{128, 128}));
  ASSERT_EQ(file.Close().code, kNoFailure);
  EXPECT_EQ(files.WriteSizes("OUT.TXT"), (std::vector<std::size_t>{128, 128, 44}));
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), Text300());  // nothing added at the end
  EXPECT_EQ(files.OpenDescriptors(), 0u);
}

TEST_F(TextFileTest, AFileDroppedWithoutClosingLosesTheBufferedRest) {
  {
    TextFile file;
    ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
    WriteInPieces(file, Text300());
  }
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), Text300().substr(0, 256));
  EXPECT_EQ(files.OpenDescriptors(), 0u);
}

TEST_F(TextFileTest, AFullDiskShowsAtTheBlockThatDoesNotFit) {
  struct Case {
    std::size_t room;             // bytes the disk takes
    FailureCode writeCode;        // of the write of all 300 bytes
    FailureCode closeCode;
    std::size_t kept;             // bytes on disk afterwards
  };
  for (Case c : {Case{128, kDiskFull, kNoFailure, 128}, Case{299, kNoFailure, kDiskFull, 256},
                 Case{300, kNoFailure, kNoFailure, 300}}) {
    SCOPED_TRACE(c.room);
    files.FailWritesAfter("OUT.TXT", c.room, ENOSPC);
    TextFile file;
    ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
    EXPECT_EQ(file.Write(Text300()).code, c.writeCode);
    if (c.writeCode == kNoFailure) {
      EXPECT_EQ(file.Close().code, c.closeCode);
    }
    EXPECT_EQ(ReadFileBytes("OUT.TXT"), Text300().substr(0, c.kept));
  }
}

}  // namespace
}  // namespace orbilex
