#include "console/field_input.h"

#include <array>

#include "console/key_codes.h"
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
  WriteChar(kBackspace);
  WriteChar(32);
  WriteChar(kBackspace);
}

}  // namespace

std::string ReadField(int maxLength) {
  std::string buffer;
  for (;;) {
    Byte key = ReadKey(PastedText::AsTyped);
    if (key == kEsc) return std::string();
    if (key == kEnter) return buffer;
    if (key == kBackspace) {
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
    Byte key = ReadKey(PastedText::AsTyped);
    if (key >= 32) {
      if (length < kLineLimit) {
        lineInput.bytes[length++] = key;
        if (length > recallLimit) recallLimit = length;
        WriteChar(key);
      }
    } else if (key == kBackspace || key == kCtrlS) {
      if (length > 0) {
        EraseLastEchoed();
        --length;
      }
    } else if (key == kEsc || key == kCtrlA) {
      while (length > 0) {
        EraseLastEchoed();
        --length;
      }
    } else if (key == kCtrlD) {
      recallOne();
    } else if (key == kCtrlF) {
      while (recallOne()) {
      }
    } else if (key == kEnter) {
      WriteChar(kEnter);
      WriteChar(kLineFeed);
      lineInput.bytes[length] = kEnter;
      lineInput.bytes[length + 1] = kLineFeed;
      lineInput.endOfLastLine = length + 2;
      return std::string(lineInput.bytes.begin(), lineInput.bytes.begin() + length);
    }
  }
}

void ResetLineInput() { lineInput = LineInputBuffer{}; }

}  // namespace orbilex
