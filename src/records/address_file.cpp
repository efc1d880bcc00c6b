#include "records/address_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/platform_error.h"

namespace orbilex {
namespace {

// Reads and writes go by blocks of the file: each ends at a multiple of
// the block size. Before the block's place lies room for the part of a
// record cut off at the end of the block before; the place itself holds a
// block and a record, for a read that starts just before a block's end.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kCutOffRoom = (kRecordSize + kCacheLine - 1) / kCacheLine * kCacheLine;
constexpr std::size_t kBufferCapacity = kCutOffRoom + kBlockSize + kRecordSize + kCacheLine;

// The field's length byte and characters, in a record zero-filled before.
void PutField(AddressRecord::Bytes& bytes, int offset, std::string_view text) {
  std::size_t length = std::min<std::size_t>(text.size(), kFieldCapacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  // The copy goes to the library's memcpy: of a length the compiler knows
  // to be small, it makes a string instruction, slow to start.
  std::size_t copied = length;
  asm("" : "+r"(copied));
  std::memcpy(bytes.data() + offset + 1, text.data(), copied);
}

}  // namespace

AddressRecord AddressRecord::Make(std::string_view address, std::string_view description) {
  AddressRecord record;
  record.Fill(address, description);
  return record;
}

void AddressRecord::Fill(std::string_view address, std::string_view description) {
  Clear();
  PutField(bytes_, kAddressAt, address);
  PutField(bytes_, kDescriptionAt, description);
}

RecordFile::~RecordFile() {
  if (buffered_ != Buffered::HeldWrites) return;
  try {
    (void)WriteHeldBytes(bufferUsed_);
  } catch (...) {
    // A file system that ends the program at this call (a test's stop)
    // has nothing more to do here.
  }
}

void RecordFile::Reset() {
  position_ = 0;
  length_ = 0;
  fileOffset_ = 0;
  buffered_ = Buffered::Nothing;
  bufferStart_ = 0;
  bufferUsed_ = 0;
  readAheadEnd_ = -1;
}

Failure RecordFile::SeekTo(off_t offset) {
  if (fileOffset_ == offset) return {};
  fileOffset_ = -1;
  Failure failure = file_.Seek(offset);
  if (!failure) fileOffset_ = offset;
  return failure;
}

std::uint8_t* RecordFile::Block() {
  if (!buffer_) {
    buffer_ = std::make_unique<std::uint8_t[]>(kBufferCapacity);
    const auto at = reinterpret_cast<std::uintptr_t>(buffer_.get() + kCutOffRoom);
    block_ = buffer_.get() + kCutOffRoom + (kCacheLine - at % kCacheLine) % kCacheLine;
  }
  return block_;
}

Failure RecordFile::WriteHeldBytes(std::size_t count) {
  Failure failure = SeekTo(bufferStart_);
  if (!failure) failure = file_.Write(start_, count);
  if (failure) {
    // The program stops: nothing held is written after the bytes that
    // could not be.
    fileOffset_ = -1;
    buffered_ = Buffered::Nothing;
    bufferUsed_ = 0;
    return failure;
  }
  fileOffset_ = bufferStart_ + static_cast<off_t>(count);
  bufferStart_ = fileOffset_;
  bufferUsed_ -= count;
  std::memmove(start_, start_ + count, bufferUsed_);
  if (bufferUsed_ == 0) buffered_ = Buffered::Nothing;
  return {};
}

void RecordFile::WriteHeld() {
  if (buffered_ != Buffered::HeldWrites) return;
  IoCheck(WriteHeldBytes(bufferUsed_));
}

Failure RecordFile::Open(std::string_view name) {
  WriteHeld();  // the records held for the file open so far
  Reset();
  Failure failure = file_.OpenExisting(name);
  if (!failure) failure = file_.Length(length_);
  return failure;
}

void RecordFile::Create(std::string_view name) {
  WriteHeld();
  Reset();
  IoCheck(file_.Create(name));
}

void RecordFile::CreateAt(const std::string& path, mode_t mode) {
  WriteHeld();
  Reset();
  IoCheck(file_.CreateAt(path, mode));
}

void RecordFile::FailNotOpen() const { RaiseFailure(file_.NotOpen()); }

RecordView RecordFile::ReadFromFile() {
  if (!file_.IsOpen()) FailNotOpen();
  WriteHeld();
  off_t offsetInBuffer = position_ - bufferStart_;
  const off_t bufferEnd = bufferStart_ + static_cast<off_t>(bufferUsed_);
  if (buffered_ != Buffered::ReadAhead || offsetInBuffer < 0 || position_ + kRecordSize > bufferEnd) {
    // Refill up to the next block boundary of the file. Reading on where
    // the last refill ended, the start of the record it cut off is kept,
    // just before the block's place.
    std::uint8_t* block = Block();
    std::size_t kept = 0;
    off_t from = position_;
    if (buffered_ == Buffered::ReadAhead && offsetInBuffer >= 0 && position_ < bufferEnd && fileOffset_ == bufferEnd) {
      kept = static_cast<std::size_t>(bufferEnd - position_);
      std::memmove(block - kept, start_ + offsetInBuffer, kept);
      from = bufferEnd;
    }
    buffered_ = Buffered::Nothing;
    readAheadEnd_ = -1;
    std::size_t wanted = kBlockSize - static_cast<std::size_t>(from % kBlockSize);
    if (kept + wanted < static_cast<std::size_t>(kRecordSize)) wanted += kBlockSize;
    std::size_t got = 0;
    Failure failure = SeekTo(from);
    if (!failure) failure = file_.Read(block, wanted, got);
    fileOffset_ = failure ? -1 : from + static_cast<off_t>(got);
    IoCheck(std::move(failure));
    buffered_ = Buffered::ReadAhead;
    start_ = block - kept;
    bufferStart_ = position_;
    bufferUsed_ = kept + got;
    readAheadEnd_ = bufferStart_ + static_cast<off_t>(bufferUsed_);
    offsetInBuffer = 0;
    if (bufferUsed_ < static_cast<std::size_t>(kRecordSize)) RaiseFailure(Failure{kReadPastEnd, file_.Name()});
  }
  position_ += kRecordSize;
  return RecordView(start_ + offsetInBuffer);
}

void RecordFile::WriteRecord(RecordView record) {
  if (!file_.IsOpen()) FailNotOpen();
  if (buffered_ == Buffered::ReadAhead) {  // writing goes on from the position
    buffered_ = Buffered::Nothing;
    readAheadEnd_ = -1;
  }
  if (buffered_ == Buffered::Nothing) {
    start_ = Block();
    buffered_ = Buffered::HeldWrites;
    bufferStart_ = position_;
    bufferUsed_ = 0;
  }
  std::memcpy(start_ + bufferUsed_, record.Stored(), kRecordSize);
  bufferUsed_ += kRecordSize;
  position_ += kRecordSize;
  length_ = std::max(length_, position_);
  // Once the held bytes reach the next block boundary of the file, they are
  // written up to it; the part of a record past it stays held.
  const std::size_t toBoundary = kBlockSize - static_cast<std::size_t>(bufferStart_ % kBlockSize);
  if (bufferUsed_ >= toBoundary) {
    IoCheck(WriteHeldBytes(toBoundary));
  }
}

long RecordFile::RecordCount() {
  if (!file_.IsOpen()) FailNotOpen();
  return static_cast<long>(length_ / kRecordSize);
}

void RecordFile::Sync() {
  WriteHeld();
  IoCheck(file_.Sync());
}

void RecordFile::Close() {
  WriteHeld();
  Reset();
  IoCheck(file_.Close());
}

void EraseFile(std::string_view name) { IoCheck(DeleteFile(name)); }

void CopyRecords(RecordFile& source, RecordFile& target) {
  do {
    target.WriteRecord(source.ReadRecordInPlace());
  } while (!source.AtEnd());
}

void RemoveIfEmpty(std::string_view dataFile) {
  RecordFile file;
  file.OpenExisting(dataFile);
  long count = file.RecordCount();
  file.Close();
  if (count == 0) EraseFile(dataFile);
}

}  // namespace orbilex
