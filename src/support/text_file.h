#pragma once
// A text file written through a 128-byte buffer: the bytes reach the file a
// block at a time when the buffer is full, and the rest at the close. A file
// dropped without Close (the program stopped) loses what is still buffered.
#include <array>
#include <cstddef>
#include <string_view>

#include "support/dos_file.h"

namespace orbilex {

class TextFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  // Creates the file anew: an entry of that name in any spelling is
  // truncated and written over.
  Failure Create(std::string_view name);
  // Adds the bytes; a full buffer is written out on the way.
  Failure Write(std::string_view bytes);
  // Writes the rest, makes the file reach the disk and closes it. Nothing is
  // added at the end.
  Failure Close();

 private:
  Failure Flush();
  DosFile file_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace orbilex
