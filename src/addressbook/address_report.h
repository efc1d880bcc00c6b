#pragma once
// The address report: one fixed plain-text layout of a category's whole
// list, the same bytes for the report file and for the printer.
//
// Each writes the report of the open data file, one record at a time in
// stored order, and closes the data file after its last record. The file
// must hold at least one record: the record is read before the end is
// tested. A failure stops the program.
#include "records/address_file.h"
#include "records/category.h"
#include "support/text_file.h"

namespace orbilex {

// Into the report file, created and open: every part of a line goes
// straight into the file's block.
void WriteAddressReport(Category category, RecordFile& dataFile, TextFile& report);

// To the printer, its report begun: each piece of the report (a line, a
// line end or a few) is one write on the printer.
void PrintAddressReport(Category category, RecordFile& dataFile);

}  // namespace orbilex
