/*
 * Converts entries to the bytes of AddressRecord and back, laying records of kRecordSize end to
 * end with nothing between them. Both directions go through AddressRecord, so the layout is not
 * repeated here.
 */
#include "testkit/record_fixture.h"

#include <cstring>

#include "addressbook/address_file.h"
#include "testkit/temp_directory.h"

namespace orbilex::testkit {

std::string RecordBytes(const std::vector<Entry>& entries) {
  std::string bytes;
  for (const Entry& entry : entries) {
    AddressRecord record = AddressRecord::Make(entry.address, entry.description);
    bytes.append(reinterpret_cast<const char*>(record.Stored().data()), record.Stored().size());
  }
  return bytes;
}

void WriteRecords(std::string_view name, const std::vector<Entry>& entries) {
  WriteFileBytes(name, RecordBytes(entries));
}

std::vector<Entry> ReadRecords(std::string_view name) {
  std::string bytes = ReadFileBytes(name);
  std::vector<Entry> entries;
  // A whole record must remain: if records had 100 bytes, a file of 250 would give those at 0 and
  // 100.
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    AddressRecord record;
    std::memcpy(record.Stored().data(), bytes.data() + at, kRecordSize);
    entries.push_back({std::string(record.Address()), std::string(record.Description())});
  }
  return entries;
}

}  // namespace orbilex::testkit
