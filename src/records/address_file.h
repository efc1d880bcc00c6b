#pragma once
// The stored entry and the record files of the address books. Every
// primitive is followed at once by IoCheck: a failure ends the program.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "support/dos_file.h"

namespace orbilex {

inline constexpr int kRecordSize = 142;
inline constexpr int kFieldCapacity = 70;
// Where each field's length byte stands in a record; its characters follow.
inline constexpr int kAddressAt = 0;
inline constexpr int kDescriptionAt = kAddressAt + 1 + kFieldCapacity;

// One stored entry where it lies (in a record buffer, or in place in a
// record file's read-ahead): the address and the description, each a
// length byte and 70 character bytes.
class RecordView {
 public:
  explicit RecordView(const std::uint8_t* stored) : stored_(stored) {}

  // The significant characters. A length byte above 70 (a damaged or
  // foreign file) is taken as 70, so a reader never leaves its field.
  std::string_view Address() const { return Field(kAddressAt); }
  std::string_view Description() const { return Field(kDescriptionAt); }

  // The 142 stored bytes.
  const std::uint8_t* Stored() const { return stored_; }
  // The same as text, where they lie: a key for a table of entries that
  // the records outlive.
  std::string_view StoredText() const { return std::string_view(reinterpret_cast<const char*>(stored_), kRecordSize); }

 private:
  std::string_view Field(int offset) const {
    std::size_t length = stored_[offset] < kFieldCapacity ? stored_[offset] : kFieldCapacity;
    return std::string_view(reinterpret_cast<const char*>(stored_ + offset + 1), length);
  }
  const std::uint8_t* stored_;
};

// One entry, kept in its stored form in a record buffer of its own.
class AddressRecord {
 public:
  using Bytes = std::array<std::uint8_t, kRecordSize>;

  // A record of the two texts, each cut to 70 characters, zero-filled.
  static AddressRecord Make(std::string_view address, std::string_view description);
  // The same into this record, in place: every byte is written.
  void Fill(std::string_view address, std::string_view description);

  // Every byte zero.
  AddressRecord() { Clear(); }
  // A copy of the stored bytes.
  explicit AddressRecord(RecordView stored) { std::memcpy(bytes_.data(), stored.Stored(), kRecordSize); }

  RecordView View() const { return RecordView(bytes_.data()); }
  std::string_view Address() const { return View().Address(); }
  std::string_view Description() const { return View().Description(); }

  const Bytes& Stored() const { return bytes_; }
  Bytes& Stored() { return bytes_; }
  std::string_view StoredText() const { return View().StoredText(); }

 private:
  // Zero-fills the record by whole 16-byte stores, the last overlapping:
  // the compiler makes a zero-fill of its 142 bytes a string instruction,
  // whose start costs more than the stores.
  void Clear() {
    using Sixteen = std::uint8_t __attribute__((vector_size(16)));
    const Sixteen zero{};
    std::uint8_t* at = bytes_.data();
    std::memcpy(at, &zero, 16);
    std::memcpy(at + 16, &zero, 16);
    std::memcpy(at + 32, &zero, 16);
    std::memcpy(at + 48, &zero, 16);
    std::memcpy(at + 64, &zero, 16);
    std::memcpy(at + 80, &zero, 16);
    std::memcpy(at + 96, &zero, 16);
    std::memcpy(at + 112, &zero, 16);
    std::memcpy(at + kRecordSize - 16, &zero, 16);
  }

  Bytes bytes_;
};

// A file of AddressRecords, read and written one record at a time. Beneath
// that interface the file is read ahead and written behind in blocks of
// 64 KiB: the records reach the file in the order they were written,
// before a Sync, a Close, a read of the same file and, should the program
// stop meanwhile, as the file object goes away.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Records still held are written out, failures ignored: the program is
  // stopping, and the file gets what it would have had without the holding.
  ~RecordFile();

  void OpenExisting(std::string_view name) { IoCheck(Open(name)); }
  // The same, giving back what failed rather than stopping the program.
  Failure Open(std::string_view name);
  void Create(std::string_view name);
  // A new file of the program's own at the path (DosFile::CreateAt).
  void CreateAt(const std::string& path, mode_t mode);
  void ReadRecord(AddressRecord& record) { record = AddressRecord(ReadRecordInPlace()); }
  // Reads the next record without copying it out of the read-ahead: the
  // view is good until the next call on this file.
  RecordView ReadRecordInPlace() {
    // A record wholly in the read-ahead, as nearly every one is, is taken
    // from it here; the rest of the work is in ReadFromFile.
    if (position_ + kRecordSize <= readAheadEnd_) {
      const RecordView record(start_ + (position_ - bufferStart_));
      position_ += kRecordSize;
      return record;
    }
    return ReadFromFile();
  }
  void WriteRecord(const AddressRecord& record) { WriteRecord(record.View()); }
  void WriteRecord(RecordView record);
  bool AtEnd() {
    if (!file_.IsOpen()) FailNotOpen();
    return position_ >= length_;
  }
  long RecordCount();
  // Makes what was written reach the disk.
  void Sync();
  void Close();

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Name() const { return file_.Name(); }

 private:
  enum class Buffered { Nothing, ReadAhead, HeldWrites };
  // Refills the read-ahead and takes the record from it.
  RecordView ReadFromFile();
  [[noreturn]] void FailNotOpen() const;
  // Writes every byte held, stopping the program on a failure.
  void WriteHeld();
  // Writes the first count bytes held; after a failure nothing stays held.
  Failure WriteHeldBytes(std::size_t count);
  void Reset();
  Failure SeekTo(off_t offset);
  // The aligned place of a block, taken at the first call.
  std::uint8_t* Block();

  DosFile file_;
  off_t position_ = 0;    // of the next record to read or write
  off_t length_ = 0;      // of the file, counting the records held
  off_t fileOffset_ = 0;  // where the descriptor stands; -1 when unknown
  // Room for a block and a record, taken at the first read or write and
  // kept until the object goes, with the bytes at bufferStart_ in the file,
  // read ahead or held, from start_ on. Blocks are read to and written from
  // a place aligned to a cache line (the copy to and from the page cache is
  // much slower otherwise); the part of a record cut off at a block's end is
  // kept just before it.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* block_ = nullptr;
  std::uint8_t* start_ = nullptr;
  Buffered buffered_ = Buffered::Nothing;
  off_t bufferStart_ = 0;
  std::size_t bufferUsed_ = 0;
  // Where the read-ahead ends in the file; -1 while nothing is read ahead.
  // The position never lies before the read-ahead's start.
  off_t readAheadEnd_ = -1;
};

// Removes the named file; it must be there.
void EraseFile(std::string_view name);

// Copies every record of the source, in order, to the target's position.
// A read-then-test loop: the source must hold at least one record.
void CopyRecords(RecordFile& source, RecordFile& target);

// Deletes the data file when it holds no record.
void RemoveIfEmpty(std::string_view dataFile);

}  // namespace orbilex
