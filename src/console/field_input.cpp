#include "console/field_input.h"

#include <array>

#include "console/text_screen.h"

namespace orbilex {
namespace {

constexpr int kLineBufferSize = 128;
constexpr int kLineLimit = 126;

// The standard input buffer: its content survives from one line to the next.
struct LineInputBuffer {
  std::array<Byte, kLineBufferSize> bytes{};
  int endOfLastLine = 0;  // the previous line's length with its line end
};

LineInputBuffer lineInput;

void EraseLastEchoed() {
  WriteChar(8);
  WriteChar(32);
  WriteChar(8);
}

}  // namespace

std::string ReadField(int maxLength) {
  std::string buffer;
  for (;;) {
    Byte key = ReadKey();
    if (key == 27) return std::string();
    if (key == 13) return buffer;
    if (key == 8) {
      if (!buffer.empty()) {
        buffer.pop_back();
        EraseLastEchoed();
      }
    } else if (static_cast<int>(buffer.size()) < maxLength) {
      buffer.push_back(static_cast<char>(key));
      WriteChar(key);
    }
  }
}

std::string ReadLine() {
  int length = 0;
  int recallLimit = lineInput.endOfLastLine;
  // Recall copies what the buffer still holds at the current position, up to
  // the recall limit and never past the previous line's end.
  auto recallOne = [&] {
    if (length >= recallLimit || lineInput.bytes[length] < 32) return false;
    WriteChar(lineInput.bytes[length]);
    ++length;
    return true;
  };
  for (;;) {
    DropPendingKey();
    Byte key = ReadKey();
    if (key >= 32) {
      if (length < kLineLimit) {
        lineInput.bytes[length++] = key;
        if (length > recallLimit) recallLimit = length;
        WriteChar(key);
      }
    } else if (key == 8 || key == 19) {
      if (length > 0) {
        EraseLastEchoed();
        --length;
      }
    } else if (key == 27 || key == 1) {
      while (length > 0) {
        EraseLastEchoed();
        --length;
      }
    } else if (key == 4) {
      recallOne();
    } else if (key == 6) {
      while (recallOne()) {
      }
    } else if (key == 13) {
      WriteChar(13);
      WriteChar(10);
      lineInput.bytes[length] = 13;
      lineInput.bytes[length + 1] = 10;
      lineInput.endOfLastLine = length + 2;
      return std::string(lineInput.bytes.begin(), lineInput.bytes.begin() + length);
    }
  }
}

void ResetLineInput() { lineInput = LineInputBuffer{}; }

}  // namespace orbilex
