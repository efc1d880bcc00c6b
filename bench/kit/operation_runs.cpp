#include "kit/operation_runs.h"

#include <array>

#include "addressbook/add_address.h"
#include "addressbook/category_table.h"
#include "addressbook/delete_address.h"
#include "addressbook/print_address_list.h"
#include "addressbook/search_for_address.h"
#include "addressbook/view_address_list.h"

namespace orbilex::bench {
namespace {

constexpr Category kCategory = Category::Www;

void Add() { AddAddress(kCategory); }
void Delete() { DeleteAddress(kCategory); }
void Search() { SearchForAddress(kCategory); }
void View() { ViewAddressList(kCategory); }
void Report() { PrintAddressList(kCategory); }

// Add: an address and a description, those of BenchEntry. Delete: the
// address of BenchEntry, which the benchmark puts into the data file before
// each pass, and a key for the message. Search: a text no
// description holds, and a key after "Finished.". View: any key for every
// page and after "Finished.". Report: the file.
constexpr std::array<OperationRun, 5> kRuns = {{
    {"add", "Add", "www.bench.example.org\rAdded by the benchmark\r", &Add},
    {"delete", "Delete", "www.bench.example.org\r ", &Delete},
    {"search", "Search with no hit", "no such text\r ", &Search},
    {"view", "View to the end", " ", &View},
    {"report", "File report", "F", &Report},
}};

}  // namespace

std::span<const OperationRun> OperationRuns() { return kRuns; }

const OperationRun* FindOperationRun(std::string_view name) {
  for (const OperationRun& run : kRuns)
    if (run.name == name) return &run;
  return nullptr;
}

std::string_view BenchDataFile() { return StorageOf(kCategory).dataFile; }
std::string_view BenchReportFile() { return ScreenOf(kCategory).reportFile; }

const AddressRecord& BenchEntry() {
  static const AddressRecord entry = AddressRecord::Make("www.bench.example.org", "Added by the benchmark");
  return entry;
}

}  // namespace orbilex::bench
