#pragma once
// A file of the program's own for what would not fit in memory while it
// works: it has no name from the moment it exists (created unnamed in the
// temporary directory, or named there by mkstemp and unlinked at once),
// only this process can reach it, and it is gone when the process ends,
// however it ends. Bytes are appended in blocks and read back where they
// lie. A failed call ends the program with its failure, naming the file as
// a temporary file in its directory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "support/block_reader.h"

namespace orbilex {

class SpoolFile {
 public:
  SpoolFile();
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  void Append(std::span<const std::uint8_t> bytes);
  // The bytes appended, those still held in memory included.
  std::uint64_t Size() const { return written_ + held_; }
  // Copies the bytes at the offset, which all lie before Size().
  void ReadAt(std::uint64_t at, std::span<std::uint8_t> into);
  // Forgets every byte from the offset on.
  void CutTo(std::uint64_t size);

 private:
  void WriteHeld();
  [[noreturn]] void Fail(int error) const;

  int fd_ = -1;
  std::string directory_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t held_ = 0;       // bytes in the block, after the file's
  std::uint64_t written_ = 0;  // bytes in the file
};

// Reads a spool file from front to back, a block at a time (a smaller
// one for a reader that skips much of the file): the bytes appended before
// the reader was made.
class SpoolReader : public BlockReader {
 public:
  explicit SpoolReader(SpoolFile& file, std::size_t block = std::size_t{1} << 20);
};

}  // namespace orbilex
