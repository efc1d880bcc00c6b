#include "addressbook/address_file.h"

#include <algorithm>
#include <cstring>

#include "support/platform_error.h"

namespace orbilex {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

void Check(FailureCode code) {
  SetFailure(code);
  IoCheck();
}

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

void RecordFile::Reset() {
  position_ = 0;
  length_ = 0;
  buffer_.clear();
  bufferStart_ = 0;
}

void RecordFile::OpenExisting(std::string_view name) {
  Reset();
  FailureCode code = file_.OpenExisting(name);
  if (code == kNoFailure) code = file_.Length(length_);
  Check(code);
}

void RecordFile::Create(std::string_view name) {
  Reset();
  Check(file_.Create(name));
}

void RecordFile::ReadRecord(AddressRecord& record) {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  off_t offsetInBuffer = position_ - bufferStart_;
  if (offsetInBuffer < 0 || offsetInBuffer + kRecordSize > static_cast<off_t>(buffer_.size())) {
    // Refill from the record's own position, keeping the file's offset in
    // step with the buffer's end.
    buffer_.resize(kReadAhead);
    std::size_t got = 0;
    FailureCode code = file_.Seek(position_);
    if (code == kNoFailure) code = file_.Read(buffer_.data(), buffer_.size(), got);
    if (code != kNoFailure) {
      buffer_.clear();
      Check(code);
    }
    buffer_.resize(got);
    bufferStart_ = position_;
    offsetInBuffer = 0;
    if (got < static_cast<std::size_t>(kRecordSize)) Check(kReadPastEnd);
  }
  std::memcpy(record.Stored().data(), buffer_.data() + offsetInBuffer, kRecordSize);
  position_ += kRecordSize;
}

void RecordFile::WriteRecord(const AddressRecord& record) {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  FailureCode code = kNoFailure;
  if (!buffer_.empty()) {
    // Reads ran ahead of the position; writing goes on from the position.
    buffer_.clear();
    code = file_.Seek(position_);
  }
  if (code == kNoFailure) code = file_.Write(record.Stored().data(), kRecordSize);
  Check(code);
  position_ += kRecordSize;
  length_ = std::max(length_, position_);
}

bool RecordFile::AtEnd() {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  return position_ >= length_;
}

long RecordFile::RecordCount() {
  if (!file_.IsOpen()) Check(kGeneralFailure);
  return static_cast<long>(length_ / kRecordSize);
}

void RecordFile::Sync() { Check(file_.Sync()); }

void RecordFile::Close() {
  Reset();
  Check(file_.Close());
}

void EraseFile(std::string_view name) { Check(DeleteFile(name)); }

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
