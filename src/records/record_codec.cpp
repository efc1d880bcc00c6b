/*
 * Turns numbers into bytes and back by shifting, so the layout does not depend on the machine's
 * byte order, and seals records with a CRC-32 in their last four bytes. AppendSeal makes room and
 * leaves the sum to SealRecord; IsSealedRecord computes it again over the same bytes.
 */
#include "records/record_codec.h"

#include "support/crc32.h"

namespace orbilex {
namespace {

std::span<std::uint8_t> BytesOf(std::string& text) {
  return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::uint64_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  // Widened to 64 bits before the shift, which reaches 56 for an eighth byte. The caller keeps at
  // + width within bytes.
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

std::uint32_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(LittleEndianAt(bytes, at, 4));
}

void PutLittleEndian(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendLittleEndian(std::string& bytes, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendLittleEndian(std::string& bytes, std::uint32_t value) { AppendLittleEndian(bytes, value, 4); }

void SealRecord(std::span<std::uint8_t> record) {
  const std::size_t checksumAt = record.size() - kChecksumSize;
  PutLittleEndian(record, checksumAt, Crc32(record.first(checksumAt)));
}

void AppendSeal(std::string& record) {
  record.append(kChecksumSize, '\0');
  SealRecord(BytesOf(record));
}

bool IsSealedRecord(std::span<const std::uint8_t> record) {
  // A shorter span would make the subtraction below wrap round to a huge offset.
  if (record.size() < kChecksumSize) return false;
  const std::size_t checksumAt = record.size() - kChecksumSize;
  return LittleEndianAt(record, checksumAt) == Crc32(record.first(checksumAt));
}

bool IsStoredEntry(const AddressRecord& entry) {
  const AddressRecord::Bytes& stored = entry.Stored();
  // An empty description passes, an empty address does not.
  return stored[kAddressAt] != 0 && stored[kAddressAt] <= kFieldCapacity && stored[kDescriptionAt] <= kFieldCapacity;
}

}  // namespace orbilex
