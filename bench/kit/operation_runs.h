#pragma once
// The address-book operations as the benchmarks run them: on the WWW
// category, each with the keys that take it through its work once and back
// to its caller.
#include <span>
#include <string_view>

#include "records/address_file.h"

namespace orbilex::bench {

struct OperationRun {
  std::string_view name;  // "add", "delete", "search", "view", "report"
  std::string_view title;
  // One pass of keys; the sequence starts over for the next pass.
  std::string_view keys;
  void (*run)();
  // The length of both values of the data file's entries; 0 for the
  // typical ones (bench_files.h).
  int valueLength = 0;
};

std::span<const OperationRun> OperationRuns();
// Nothing when there is no operation of that name.
const OperationRun* FindOperationRun(std::string_view name);

// The category the benchmarks use, and its files.
std::string_view BenchDataFile();
std::string_view BenchReportFile();

// The entry that the Add's keys store and the Delete's keys remove.
const AddressRecord& BenchEntry();

}  // namespace orbilex::bench
