#pragma once
// The failure model: every file, printer and console operation yields a
// failure code; a non-zero code stays pending until it is tested (IoCheck)
// or taken (TakeFailure). IoCheck ends the program through ErrorStop.
#include <cstdint>
#include <source_location>

namespace orbilex {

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
void IoCheck(std::source_location where = std::source_location::current());

// Writes "Runtime error NNN at SSSS:OOOO." and a line end to standard output
// and ends the program with the code as its exit code.
[[noreturn]] void ErrorStop(FailureCode code,
                            std::source_location where = std::source_location::current());

// The two numbers that name a failing place in the ErrorStop line.
struct FailingPlace {
  std::uint16_t segment;
  std::uint16_t offset;
};
FailingPlace PlaceOf(const std::source_location& where);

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
