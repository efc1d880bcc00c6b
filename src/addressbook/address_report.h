#pragma once
// The address report: one fixed plain-text layout of a category's whole
// list, the same bytes for the report file and for the printer.
#include <string_view>

#include "records/address_file.h"
#include "addressbook/category_table.h"

namespace orbilex {

// Where the report goes. Each Put is one write operation on the
// destination, checked at once: a failure stops the program.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// Writes the report of the open data file, one record at a time in stored
// order, and closes the data file after its last record. The file must hold
// at least one record: the record is read before the end is tested.
void WriteAddressReport(Category category, RecordFile& dataFile, ReportOutput& output);

}  // namespace orbilex
