/*
 * Stores address book entries as fixed-size records and moves them through one block buffer per
 * open file, which holds either bytes read ahead or records waiting to be written, not both. Reads
 * and writes share one position, and switching between them discards the read-ahead or writes out
 * the held records first. Failure codes from the file layer pass through one check that can end
 * the program, except in the destructor. Written records may stay in memory until the buffer
 * fills, a read follows, or the file is synced, closed or reopened.
 */
#include "addressbook/address_file.h"

#include <algorithm>
#include <cstring>

#include "support/platform_error.h"

namespace orbilex {
namespace {

// The most bytes read ahead or held back at once.
constexpr std::size_t kBlockSize = 64 * 1024;

void Check(FailureCode code) {
  SetFailure(code);
  IoCheck();
}

// Fills one field as a length byte and then the characters. A text of 75 characters is stored with
// length 70 and its last five are dropped; bytes after a shorter text keep the zeros the record
// began with.
void PutField(AddressRecord::Bytes& bytes, int offset, std::string_view text) {
  std::size_t length = std::min<std::size_t>(text.size(), kFieldCapacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes.data() + offset + 1, text.data(), length);
}

}  // namespace

AddressRecord AddressRecord::Make(std::string_view address, std::string_view description) {
  AddressRecord record;
  PutField(record.bytes_, 0, address);
  PutField(record.bytes_, 71, description);
  return record;
}

std::string_view AddressRecord::Field(int offset) const {
  std::size_t length = std::min<std::size_t>(bytes_[offset], kFieldCapacity);
  return std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset + 1), length);
}

// A failed write is not reported here, so a caller that must know its records were written has to
// call Sync or Close first.
RecordFile::~RecordFile() {
  if (buffered_ != Buffered::HeldWrites) return;
  try {
    WriteHeldRecords();
  } catch (...) {
    // A file system that ends the program at this call (a test's stop)
    // has nothing more to do here.
  }
  ForgetHeldWrites(*this);
}

void RecordFile::Reset() {
  if (buffered_ == Buffered::HeldWrites) ForgetHeldWrites(*this);
  position_ = 0;
  length_ = 0;
  fileOffset_ = 0;
  buffered_ = Buffered::Nothing;
  bufferStart_ = 0;
  bufferUsed_ = 0;
}

// Skips the seek when the file already stands at the offset. An fileOffset_ of -1 means the place
// is unknown, which forces a real seek next time.
FailureCode RecordFile::SeekTo(off_t offset) {
  if (fileOffset_ == offset) return kNoFailure;
  fileOffset_ = -1;
  FailureCode code = file_.Seek(offset);
  if (code == kNoFailure) fileOffset_ = offset;
  return code;
}

FailureCode RecordFile::WriteHeldRecords() {
  if (buffered_ != Buffered::HeldWrites) return kNoFailure;
  // The buffer is emptied whatever happens: after a failure the program
  // stops, and nothing must be written twice.
  buffered_ = Buffered::Nothing;
  std::size_t size = bufferUsed_;
  bufferUsed_ = 0;
  FailureCode code = SeekTo(bufferStart_);
  if (code == kNoFailure) code = file_.Write(buffer_.get(), size);
  fileOffset_ = code == kNoFailure ? bufferStart_ + static_cast<off_t>(size) : -1;
  return code;
}

void RecordFile::WriteHeld() {
  if (buffered_ != Buffered::HeldWrites) return;
  FailureCode code = WriteHeldRecords();
  // Comes before the check, which may not return.
  ForgetHeldWrites(*this);
  Check(code);
}

void RecordFile::OpenExisting(std::string_view name) {
  WriteHeld();  // the records held for the file open so far
  Reset();
  FailureCode code = file_.OpenExisting(name);
  if (code == kNoFailure) code = file_.Length(length_);
  Check(code);
}

void RecordFile::Create(std::string_view name) {
  WriteHeld();
  Reset();
  Check(file_.Create(name));
}

void RecordFile::ReadRecord(AddressRecord& record) {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  WriteHeld();
  off_t offsetInBuffer = position_ - bufferStart_;
  // A full block holds 461 whole records (65462 bytes) and 74 bytes of the next. Record 462 would
  // end at 65604, past 65536, so the block is read again from that record's start.
  if (buffered_ != Buffered::ReadAhead || offsetInBuffer < 0 ||
      offsetInBuffer + kRecordSize > static_cast<off_t>(bufferUsed_)) {
    // Refill from the record's own position.
    if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(kBlockSize);
    buffered_ = Buffered::Nothing;
    std::size_t got = 0;
    FailureCode code = SeekTo(position_);
    if (code == kNoFailure) code = file_.Read(buffer_.get(), kBlockSize, got);
    fileOffset_ = code == kNoFailure ? position_ + static_cast<off_t>(got) : -1;
    Check(code);
    buffered_ = Buffered::ReadAhead;
    bufferStart_ = position_;
    bufferUsed_ = got;
    offsetInBuffer = 0;
    // With a 150-byte file the second read gets only 8 bytes and fails here.
    if (got < static_cast<std::size_t>(kRecordSize)) Check(kReadPastEnd);
  }
  std::memcpy(record.Stored().data(), buffer_.get() + offsetInBuffer, kRecordSize);
  position_ += kRecordSize;
}

void RecordFile::WriteRecord(const AddressRecord& record) {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  if (buffered_ == Buffered::ReadAhead) buffered_ = Buffered::Nothing;  // writing goes on from the position
  // The 462nd held record would not fit, so the first 461 are written out before it is taken.
  if (buffered_ == Buffered::HeldWrites && bufferUsed_ + kRecordSize > kBlockSize) WriteHeld();
  if (buffered_ == Buffered::Nothing) {
    if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(kBlockSize);
    buffered_ = Buffered::HeldWrites;
    bufferStart_ = position_;
    bufferUsed_ = 0;
    NoteHeldWrites(*this);
  }
  std::memcpy(buffer_.get() + bufferUsed_, record.Stored().data(), kRecordSize);
  bufferUsed_ += kRecordSize;
  position_ += kRecordSize;
  // Counts held records too, so AtEnd and RecordCount are right before anything is written out.
  length_ = std::max(length_, position_);
}

bool RecordFile::AtEnd() {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  return position_ >= length_;
}

long RecordFile::RecordCount() {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  // A partial record at the end is not counted: 150 bytes give 1.
  return static_cast<long>(length_ / kRecordSize);
}

void RecordFile::Sync() {
  // Held records must reach the file first, or the sync would not cover them.
  WriteHeld();
  Check(file_.Sync());
}

void RecordFile::Close() {
  WriteHeld();
  Reset();
  Check(file_.Close());
}

void EraseFile(std::string_view name) { Check(DeleteFile(name)); }

// The last records may still be held in the target afterwards; its Sync or Close writes them out.
void CopyRecords(RecordFile& source, RecordFile& target) {
  AddressRecord record;
  do {
    source.ReadRecord(record);
    target.WriteRecord(record);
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
