// The readers' shared start: the file decoded from UTF-8, or refused at its
// first byte that is not; and for the formats of one entry a line, each line
// in turn until one is an error.
#include "exchange/input_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbilex {
namespace {

TEST(InputTextTest, BytesThatAreNotUtf8NeverReachTheReader) {
  bool read = false;
  const ReadResult result = ReadDecoded("ab\n\xC3\xA4" "c\xC3(", [&read](std::u32string_view) {
    read = true;
    return ReadResult{};
  });
  EXPECT_FALSE(read);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->line, 2);
  EXPECT_EQ(result.error->column, 3);  // in characters: the ä is one
  EXPECT_EQ(result.error->message, "a byte that is not UTF-8");
}

TEST(InputTextTest, EachLineInTurnWithoutItsLineEndUntilOneIsAnError) {
  std::vector<std::pair<long, std::u32string>> seen;
  const ReadResult result =
      ReadEachLine("\xEF\xBB\xBF" "a\r\nb\n\nstop\nnever\n", [&seen](const TextLine& line, ReadResult& result) {
        seen.emplace_back(line.number, line.text);
        if (line.text == U"stop") {
          result.error = FormatError{line.number, 1, "stopped"};
        } else {
          ReadEntry entry;
          entry.line = line.number;
          result.entries.push_back(entry);
        }
      });
  EXPECT_EQ(seen, (std::vector<std::pair<long, std::u32string>>{{1, U"a"}, {2, U"b"}, {3, U""}, {4, U"stop"}}));
  ASSERT_EQ(result.entries.size(), 3u);  // those before the error stay with it
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->line, 4);

  // A CR ends a line only before an LF; a last line needs no line end.
  seen.clear();
  ReadEachLine("a\rb\nc\r", [&seen](const TextLine& line, ReadResult&) { seen.emplace_back(line.number, line.text); });
  EXPECT_EQ(seen, (std::vector<std::pair<long, std::u32string>>{{1, U"a\rb"}, {2, U"c\r"}}));
}

}  // namespace
}  // namespace orbilex
