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

constexpr std::size_t kBlock = TextFile::kBlockSize;

// Distinct-looking bytes, written in pieces that line up neither with the
// 128-byte units nor with the blocks.
std::string Text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('A' + i % 26 + i / 26 % 3));
  return text;
}

void WriteInPieces(TextFile& file, const std::string& text, std::size_t piece = 7) {
  for (std::size_t at = 0; at < text.size(); at += piece)
    ASSERT_EQ(file.Write(std::string_view(text).substr(at, piece)).code, kNoFailure);
}

class TextFileTest : public ::testing::Test {
 protected:
  testkit::TempDirectory folder;
  // Declared after the folder, so it is destroyed first.
  testkit::WatchedFileSystem files;
};

TEST_F(TextFileTest, ReachesTheFileInBlocksOf64KiBAndTheRestAtTheClose) {
  const std::string text = Text(2 * kBlock + 300);
  for (std::size_t piece : {std::size_t{7}, 3 * kBlock}) {  // small pieces, and all at once
    SCOPED_TRACE(piece);
    TextFile file;
    ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
    WriteInPieces(file, text, piece);
    EXPECT_EQ(files.WriteSizes("OUT.TXT"), (std::vector<std::size_t>{kBlock, kBlock}));
    ASSERT_EQ(file.Close().code, kNoFailure);
    EXPECT_EQ(files.WriteSizes("OUT.TXT"), (std::vector<std::size_t>{kBlock, kBlock, 300}));
    EXPECT_EQ(ReadFileBytes("OUT.TXT"), text);  // nothing added at the end
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

// What the file holds after a stop is what writing it through a buffer of
// 128 bytes would have left.
TEST_F(TextFileTest, AFileDroppedWithoutClosingKeepsTheWholeUnitsWritten) {
  struct Case {
    std::size_t written;
    std::size_t kept;
  };
  for (Case c : {Case{127, 0}, Case{300, 256}, Case{kBlock, kBlock}, Case{kBlock + 300, kBlock + 256}}) {
    SCOPED_TRACE(c.written);
    const std::string text = Text(c.written);
    {
      TextFile file;
      ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
      WriteInPieces(file, text);
    }
    EXPECT_EQ(ReadFileBytes("OUT.TXT"), text.substr(0, c.kept));
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

// A disk without room for a block keeps the whole 128-byte units that fit,
// as writing each unit when it filled would have.
TEST_F(TextFileTest, AFullDiskKeepsTheWholeUnitsThatFit) {
  const std::string text = Text(kBlock + 300);
  struct Case {
    std::size_t room;             // bytes the disk takes
    FailureCode writeCode;        // of the write of the whole text
    FailureCode closeCode;
    std::size_t kept;             // bytes on disk afterwards
  };
  for (Case c : {Case{0, kDiskFull, kNoFailure, 0}, Case{300, kDiskFull, kNoFailure, 256},
                 Case{kBlock - 1, kDiskFull, kNoFailure, kBlock - 128},
                 Case{kBlock + 299, kNoFailure, kDiskFull, kBlock + 256},
                 Case{kBlock + 300, kNoFailure, kNoFailure, kBlock + 300}}) {
    SCOPED_TRACE(c.room);
    files.FailWritesAfter("OUT.TXT", c.room, ENOSPC);
    {
      TextFile file;
      ASSERT_EQ(file.Create("OUT.TXT").code, kNoFailure);
      EXPECT_EQ(file.Write(text).code, c.writeCode);
      if (c.writeCode == kNoFailure) {
        EXPECT_EQ(file.Close().code, c.closeCode);
      }
    }  // a file dropped after a failure writes nothing more
    EXPECT_EQ(ReadFileBytes("OUT.TXT"), text.substr(0, c.kept));
    EXPECT_EQ(files.OpenDescriptors(), 0u);
  }
}

}  // namespace
}  // namespace orbilex
