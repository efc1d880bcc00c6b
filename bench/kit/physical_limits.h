#pragma once
// What the operations' work costs at the least: the same bytes moved with
// plain system calls in large blocks, and, for a change of a data file, the
// fewest fsyncs a crash-safe rebuild makes.
#include <cstdint>
#include <span>
#include <string_view>

namespace orbilex::bench {

// Reads the file once from start to end in 64 KiB blocks; returns the bytes
// read.
long ReadOnce(std::string_view name);

// Writes the bytes into a new file in 64 KiB blocks, then makes it reach
// the disk when sync is set, and closes it.
void WriteInBlocks(std::string_view name, std::string_view bytes, bool sync);

// The floor of a crash-safe rebuild of a data file, computed apart from any
// operation: always 5 fsyncs, whatever the operation makes. The data file
// is copied out to the scratch file in 64 KiB blocks, which is synced; a
// marker of the owner marker's size is written and synced; one directory
// sync makes both durable. Then the data file is written anew from the
// scratch copy in 64 KiB blocks, with the record to add in front of the
// old ones (an Add) or, when none is given, without the last old record (a
// Delete), and synced; the marker and the scratch file are removed, and one
// directory sync commits the change. The data file must hold a record.
void CrashSafeRebuildFloor(std::string_view dataFile, std::string_view scratchFile,
                           std::span<const std::uint8_t> addInFront);

// The floor of an import, computed apart from the program: the input file
// read once, then a file of the journal's size and one of the new data
// file's size written, each in 64 KiB blocks and synced, and one directory
// sync that makes both names durable: 3 fsyncs. Both files are created
// anew: the caller removes them between passes.
void ImportFloor(std::string_view input, std::string_view journalFile, long long journalBytes,
                 std::string_view dataFile, long long dataBytes);

}  // namespace orbilex::bench
