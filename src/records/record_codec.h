#pragma once
// The bytes of the recovery's small files, the owner marker and the import
// journal, and of the sync's state: numbers least significant byte first,
// of four bytes unless a width is given; each record of
// them ends with the CRC-32 of its other bytes, so that a torn or foreign
// one is told from a whole one; and the entries they carry are checked as
// stored records before they are taken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "records/address_file.h"

namespace orbilex {

inline constexpr std::size_t kChecksumSize = 4;

std::uint32_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at);
void PutLittleEndian(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value);
void AppendLittleEndian(std::string& bytes, std::uint32_t value);
// The same for a number of width bytes (1 to 8); appending keeps only its
// width's low bytes.
std::uint64_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width);
void AppendLittleEndian(std::string& bytes, std::uint64_t value, std::size_t width);

// Writes into the record's last four bytes the CRC-32 of the bytes before
// them.
void SealRecord(std::span<std::uint8_t> record);
// Appends the CRC-32 of the bytes so far, which makes them a sealed record.
void AppendSeal(std::string& record);
// Whether the record's last four bytes are the CRC-32 of the bytes before
// them.
bool IsSealedRecord(std::span<const std::uint8_t> record);

// Whether the entry could stand in a data file as Add or an import writes
// it: its address is not empty, and neither length passes its field.
bool IsStoredEntry(const AddressRecord& entry);

}  // namespace orbilex
