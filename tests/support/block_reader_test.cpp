// A range of bytes read a block at a time and handed out a few at a time:
// every byte once and in order, whatever the pieces and the block; fewer
// at the end, and none past it; a source that ends sooner ends the range;
// skips within and past the block; a spool file read back through it.
#include "support/block_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/spool_file.h"

namespace orbilex {
namespace {

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Reads from the bytes, as far as they go, noting where each read began.
BlockReader::ReadAt Reading(const std::vector<std::uint8_t>& bytes, std::vector<std::uint64_t>& reads) {
  return [&bytes, &reads](std::uint64_t at, std::uint8_t* into, std::size_t size) -> std::size_t {
    reads.push_back(at);
    if (at >= bytes.size()) return 0;
    const std::size_t got = std::min<std::uint64_t>(size, bytes.size() - at);
    std::memcpy(into, bytes.data() + at, got);
    return got;
  };
}

std::vector<std::uint8_t> TakeAll(BlockReader& reader, std::size_t piece) {
  std::vector<std::uint8_t> taken;
  for (std::span<const std::uint8_t> bytes; !(bytes = reader.Take(piece)).empty();) {
    EXPECT_LE(bytes.size(), piece);
    taken.insert(taken.end(), bytes.begin(), bytes.end());
  }
  return taken;
}

TEST(BlockReaderTest, HandsOutEveryByteOfTheRangeOnceInOrder) {
  const std::vector<std::uint8_t> bytes = Counting(1000);
  struct Case {
    std::uint64_t from, to;
    std::size_t block, piece;
  };
  for (const Case& c : {Case{0, 1000, 64, 1}, Case{0, 1000, 64, 64}, Case{3, 997, 64, 7}, Case{100, 900, 17, 16},
                        Case{0, 1000, 1 << 20, 142}, Case{500, 500, 64, 5}}) {
    std::vector<std::uint64_t> reads;
    BlockReader reader(Reading(bytes, reads), c.from, c.to, c.block);
    EXPECT_EQ(TakeAll(reader, c.piece), std::vector<std::uint8_t>(bytes.begin() + c.from, bytes.begin() + c.to))
        << c.from << ".." << c.to << " block " << c.block << " piece " << c.piece;
    EXPECT_TRUE(reader.Take(1).empty());
  }
}

TEST(BlockReaderTest, GivesFewerOnlyAtTheEnd) {
  const std::vector<std::uint8_t> bytes = Counting(100);
  std::vector<std::uint64_t> reads;
  BlockReader reader(Reading(bytes, reads), 0, 100, 32);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.Take(30).size(), 30u);
  EXPECT_EQ(reader.Take(30).size(), 10u);
  EXPECT_TRUE(reader.Take(30).empty());
}

TEST(BlockReaderTest, ASourceThatEndsSoonerEndsTheRangeThere) {
  const std::vector<std::uint8_t> bytes = Counting(50);
  std::vector<std::uint64_t> reads;
  BlockReader reader(Reading(bytes, reads), 10, 200, 16);
  EXPECT_EQ(TakeAll(reader, 5), std::vector<std::uint8_t>(bytes.begin() + 10, bytes.end()));
  // Once the source fell short it is not asked again.
  const std::size_t asked = reads.size();
  EXPECT_TRUE(reader.Take(5).empty());
  EXPECT_EQ(reads.size(), asked);
}

TEST(BlockReaderTest, SkipsWithinTheBlockWithoutReadingAndPastItByReadingThere) {
  const std::vector<std::uint8_t> bytes = Counting(1000);
  std::vector<std::uint64_t> reads;
  BlockReader reader(Reading(bytes, reads), 0, 1000, 64);
  ASSERT_EQ(reader.Take(10)[0], bytes[0]);
  ASSERT_EQ(reads, (std::vector<std::uint64_t>{0}));
  reader.SkipTo(40);
  EXPECT_EQ(reader.Take(4)[0], bytes[40]);
  EXPECT_EQ(reads, (std::vector<std::uint64_t>{0}));
  reader.SkipTo(64);  // just past what is held
  EXPECT_EQ(reader.Take(1)[0], bytes[64]);
  reader.SkipTo(700);
  const std::span<const std::uint8_t> taken = reader.Take(20);
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), bytes.begin() + 700));
  EXPECT_EQ(reads, (std::vector<std::uint64_t>{0, 64, 700}));
}

TEST(BlockReaderTest, ASpoolReaderReadsBackWhatWasAppended) {
  // More than the spool file holds in memory: part of it lies in its file.
  const std::vector<std::uint8_t> bytes = Counting((std::size_t{3} << 20) / 2 + 5);
  SpoolFile file;
  file.Append(std::span(bytes).first(1000));
  file.Append(std::span(bytes).subspan(1000));
  for (std::size_t block : {std::size_t{64} * 1024, std::size_t{1} << 20}) {
    SpoolReader reader(file, block);
    EXPECT_EQ(TakeAll(reader, 142), bytes) << block;
  }
  SpoolReader skipping(file, 4096);
  skipping.SkipTo(bytes.size() - 3);
  const std::span<const std::uint8_t> last = skipping.Take(10);
  EXPECT_TRUE(std::equal(last.begin(), last.end(), bytes.end() - 3, bytes.end()));
  EXPECT_EQ(last.size(), 3u);
}

}  // namespace
}  // namespace orbilex
