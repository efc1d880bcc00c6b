#pragma once
// Data files for tests, written and read back as the record format stores
// them: an address and a description per entry.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbilex::testkit {

struct Entry {
  std::string address;
  std::string description;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The stored bytes of the entries, in order.
std::string RecordBytes(const std::vector<Entry>& entries);
// Writes the entries as the named file in the current directory.
void WriteRecords(std::string_view name, const std::vector<Entry>& entries);
// The entries of the named file; a partial last record is left out.
std::vector<Entry> ReadRecords(std::string_view name);

}  // namespace orbilex::testkit
