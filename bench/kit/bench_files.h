#pragma once
// The files the benchmarks work on: a work directory that is the current
// directory while they run, and data files of a chosen number of entries
// written in large blocks.
#include <initializer_list>
#include <string>
#include <string_view>

#include "records/address_file.h"

namespace orbilex::bench {

// Makes the directory (and its parents) and enters it; false when it
// cannot. The caller's directory comes back with LeaveWorkDirectory.
bool EnterWorkDirectory(const std::string& path, std::string& error);
void LeaveWorkDirectory();
// The work directory entered, named whole (for the commands a benchmark
// runs in another directory).
const std::string& WorkDirectoryPath();
// Removes the folders of the work directory with their files, then the
// work directory's files, leaves it and removes it.
void RemoveWorkDirectory(const std::string& path, std::initializer_list<std::string> folders);

// Writes a data file of that many entries of typical lengths (an address
// of 27 characters, a description of 44) into the current directory; with a
// value length, both are made that long (up to 70), the address with a
// path, the description with more words, in an order of each entry's own.
void WriteDataFile(std::string_view name, long entries, int valueLength = 0);

// Puts the record after the last one of the data file.
void AppendRecord(std::string_view name, const AddressRecord& record);
// Cuts the last record off the data file.
void DropLastRecord(std::string_view name);

// The whole file, read into memory; empty when it cannot be read.
std::string FileBytes(std::string_view name);

// The file's size in bytes; -1 when it cannot be told.
long long FileSize(std::string_view name);

// Removes every file of the directory (not the directory, nor folders in
// it); ClearWorkDirectory does it for the current directory.
void ClearDirectory(const std::string& path);
void ClearWorkDirectory();

// The directory of the running benchmark, where the tools it runs lie.
std::string ExecutableDirectory();

}  // namespace orbilex::bench
