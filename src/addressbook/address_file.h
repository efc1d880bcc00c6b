#pragma once
// The stored entry and the record files of the address books. Every
// primitive is followed at once by IoCheck: a failure ends the program.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/dos_file.h"

namespace orbilex {

inline constexpr int kRecordSize = 142;
inline constexpr int kFieldCapacity = 70;

// One entry, kept in its stored form: the address and the description, each
// a length byte and 70 character bytes.
class AddressRecord {
 public:
  using Bytes = std::array<std::uint8_t, kRecordSize>;

  // A record of the two texts, each cut to 70 characters, zero-filled.
  static AddressRecord Make(std::string_view address, std::string_view description);

  // The significant characters. A length byte above 70 (a damaged or
  // foreign file) is taken as 70, so a reader never leaves its field.
  std::string_view Address() const { return Field(0); }
  std::string_view Description() const { return Field(71); }

  const Bytes& Stored() const { return bytes_; }
  Bytes& Stored() { return bytes_; }

 private:
  std::string_view Field(int offset) const;
  Bytes bytes_{};
};

// A file of AddressRecords, read and written one record at a time. Reads are
// buffered underneath; every write goes to the file at once, in order.
class RecordFile {
 public:
  void OpenExisting(std::string_view name);
  void Create(std::string_view name);
  void ReadRecord(AddressRecord& record);
  void WriteRecord(const AddressRecord& record);
  bool AtEnd();
  long RecordCount();
  // Makes what was written reach the disk.
  void Sync();
  void Close();

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Name() const { return file_.Name(); }

 private:
  void Reset();
  DosFile file_;
  off_t position_ = 0;   // of the next record to read or write
  off_t length_ = 0;     // of the file, kept up to date by our own writes
  std::vector<std::uint8_t> buffer_;  // read ahead from bufferStart_
  off_t bufferStart_ = 0;
};

// Removes the named file; it must be there.
void EraseFile(std::string_view name);

// Copies every record of the source, in order, to the target's position.
// A read-then-test loop: the source must hold at least one record.
void CopyRecords(RecordFile& source, RecordFile& target);

// Deletes the data file when it holds no record.
void RemoveIfEmpty(std::string_view dataFile);

}  // namespace orbilex
