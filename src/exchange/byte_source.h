#pragma once
// An input of the readers, taken a piece at a time: a file, standard input
// or bytes in memory. A reader never needs the whole input at once, so an
// input of any size is read in bounded memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbilex {

class ByteSource {
 public:
  // The bytes in memory; they must outlive the source.
  static ByteSource OfBytes(std::string_view bytes);
  // The same, handed over at most piece bytes at a time, as a pipe might:
  // how a reader copes with the pieces an input comes in is tested with it.
  static ByteSource OfBytesInPieces(std::string_view bytes, std::size_t piece);
  // The open file; the source reads it and never closes it.
  static ByteSource OfFile(int fd);

  // The first up to size bytes of what is left, without taking them: the
  // format of an input is told from its first bytes. Shorter only at the
  // end of the input or when reading failed.
  std::string_view Peek(std::size_t size);
  // Up to size bytes taken into the buffer: 0 at the end of the input or
  // when reading failed (error() then says why).
  std::size_t Read(char* buffer, std::size_t size);
  // The errno of a failed read; 0 while none failed.
  int error() const { return error_; }

 private:
  ByteSource() = default;
  // Reads from the file into pending_ until it holds size bytes or the
  // file ends.
  void Fill(std::size_t size);

  std::string_view memory_;
  std::size_t piece_ = static_cast<std::size_t>(-1);  // of the bytes in memory
  int fd_ = -1;
  std::string pending_;  // read from the file and not yet taken
  std::size_t pendingAt_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace orbilex
