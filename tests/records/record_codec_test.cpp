// The bytes that the owner marker and the import journal share: numbers
// least significant byte first, records sealed with the CRC-32 of their
// other bytes, and the check of the entries they carry.
#include "records/record_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbilex {
namespace {

// The span points into the string's own bytes and is valid only while that string lives; a
// temporary passed in lasts until the end of the full expression that uses it.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(RecordCodecTest, NumbersGoLeastSignificantByteFirst) {
  // The leading "x" puts the number at offset 1, so appending must keep what is there and reading
  // must work from an odd offset.
  std::string appended = "x";
  AppendLittleEndian(appended, 0x04030201u);
  EXPECT_EQ(appended, std::string("x\x01\x02\x03\x04"));
  // The 0xEE on either side of offsets 1 to 4 shows that exactly four bytes are overwritten.
  std::vector<std::uint8_t> put(6, 0xEE);
  PutLittleEndian(put, 1, 0xA1B2C3D4u);
  EXPECT_EQ(put, (std::vector<std::uint8_t>{0xEE, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE}));
  EXPECT_EQ(LittleEndianAt(put, 1), 0xA1B2C3D4u);
  EXPECT_EQ(LittleEndianAt(BytesOf(appended), 1), 0x04030201u);
}

// The CRC-32 of "123456789" is CBF43926 (IEEE, as zlib computes it).
TEST(RecordCodecTest, ASealIsTheChecksumOfTheBytesBeforeIt) {
  std::string appended = "123456789";
  AppendSeal(appended);
  EXPECT_EQ(appended, std::string("123456789\x26\x39\xF4\xCB"));
  std::vector<std::uint8_t> sealed(appended.begin(), appended.end() - 4);
  // SealRecord fills the last four bytes in place, so room for them is made first: 9 bytes become
  // 13.
  sealed.resize(appended.size());
  SealRecord(sealed);
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()), appended);
  EXPECT_TRUE(IsSealedRecord(sealed));
}

TEST(RecordCodecTest, AnyChangedBitOrAMissingByteBreaksTheSeal) {
  std::string record = "ORBLX";
  record += std::string(40, '\0') + "entries";
  AppendSeal(record);
  ASSERT_TRUE(IsSealedRecord(BytesOf(record)));
  // The loop also reaches the four bytes of the seal itself: 5 + 40 + 7 + 4 = 56 bytes, 448
  // single-bit changes.
  for (std::size_t at = 0; at < record.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      std::string torn = record;
      torn[at] = static_cast<char>(torn[at] ^ (1 << bit));
      EXPECT_FALSE(IsSealedRecord(BytesOf(torn))) << at << " bit " << bit;
    }
  EXPECT_FALSE(IsSealedRecord(BytesOf(record.substr(0, record.size() - 1))));
  // Here the seal is whole, but the bytes it covers have lost their first.
  EXPECT_FALSE(IsSealedRecord(BytesOf(record.substr(1))));
  for (std::size_t size = 0; size < kChecksumSize; ++size)
    EXPECT_FALSE(IsSealedRecord(BytesOf(std::string(size, '\0')))) << size;
}

TEST(RecordCodecTest, AnEntryIsStoredOnlyWithAnAddressAndLengthsWithinTheFields) {
  struct Case {
    int addressLength, descriptionLength;
    bool stored;
  };
  // 70 is the longest length accepted for either field; only the description may be empty.
  for (const Case& c : {Case{1, 0, true}, Case{70, 70, true}, Case{0, 5, false}, Case{71, 5, false},
                        Case{255, 5, false}, Case{5, 71, false}}) {
    AddressRecord entry = AddressRecord::Make("a", "d");
    // The length bytes are overwritten directly, so only they differ between the cases.
    entry.Stored()[kAddressAt] = static_cast<std::uint8_t>(c.addressLength);
    entry.Stored()[kDescriptionAt] = static_cast<std::uint8_t>(c.descriptionLength);
    EXPECT_EQ(IsStoredEntry(entry), c.stored) << c.addressLength << " " << c.descriptionLength;
  }
}

}  // namespace
}  // namespace orbilex
