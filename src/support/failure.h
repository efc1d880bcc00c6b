#pragma once
// The failure model: every file, printer and console operation yields a
// failure code; a non-zero code stays pending until it is tested (IoCheck)
// or taken (TakeFailure). IoCheck ends the program through ErrorStop.
#include <cstdint>
#include <source_location>

namespace orbilex {

// The place of a call in the source, taken where the call is written.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
// A standard library without std::source_location (clang 14 on libstdc++ 12,
// as the fuzzing build uses) gets the same from the compiler's builtins.
class SourcePlace {
 public:
  static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    SourcePlace place;
    place.file_ = file;
    place.line_ = line;
    return place;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

using FailureCode = int;  // 0 for success

inline constexpr FailureCode kNoFailure = 0;

// Records the code of the operation just done. A code already pending is
// kept, so the first failure is the one that is reported.
void SetFailure(FailureCode code);
// The pending code, without clearing it.
FailureCode PendingFailure();
// The pending code, cleared.
FailureCode TakeFailure();

// Tests the pending code; a non-zero code ends the program through ErrorStop.
void IoCheck(SourcePlace where = SourcePlace::current());
// Records the code of the operation just done and tests it at once.
void IoCheck(FailureCode code, SourcePlace where = SourcePlace::current());

// Writes "Runtime error NNN at SSSS:OOOO." and a line end to standard output
// and ends the program with the code as its exit code.
[[noreturn]] void ErrorStop(FailureCode code,
                            SourcePlace where = SourcePlace::current());

// The two numbers that name a failing place in the ErrorStop line.
struct FailingPlace {
  std::uint16_t segment;
  std::uint16_t offset;
};
FailingPlace PlaceOf(const SourcePlace& where);

// Thrown to end the program with an exit code. Only the program's entry
// point (and tests standing in for it) catch it; nothing in between does.
struct ProgramExit {
  int exitCode;
};
[[noreturn]] void EndProgram(int exitCode);

// Standard output of one character. It goes to the text screen once that is
// set up; before that, to the process's standard output.
using CharacterWriter = void (*)(std::uint8_t code);
void SetStandardOutput(CharacterWriter writer);
void WriteStandardOutput(std::uint8_t code);

}  // namespace orbilex
