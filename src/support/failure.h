#pragma once
// The failure model. Every file, printer and console call gives back a
// Failure: nothing wrong, or what failed (the code, the file, the system's
// error number). IoCheck, right after the call, raises a failure: the
// program ends with its code, and whoever ran the program decides what to
// show of it (the full-screen program its run-time error line, the command
// line a message). Nothing here writes anything.
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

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

// What one call gave back. A call that did what it was asked gives the
// failure of code 0, which is false.
struct [[nodiscard]] Failure {
  Failure() = default;
  explicit Failure(FailureCode failed, std::string onFile = {}, int error = 0)
      : code(failed), file(std::move(onFile)), systemError(error) {}

  FailureCode code = kNoFailure;
  // The file the call was on, as the directory spells it; "." for the
  // current directory itself; empty for none (the printer).
  std::string file;
  // The system's error number of the call that failed; 0 where the program
  // found the fault itself (a short record, a read-only file).
  int systemError = 0;
  // Where the failure was raised; set by IoCheck.
  SourcePlace where = {};

  explicit operator bool() const { return code != kNoFailure; }
};

// Thrown to end the program with an exit code, and with the failure that
// ended it where one did. Only the program's entry points (and tests
// standing in for them) catch it, and the recovery, which gives up an Add
// that a full disk has no room for.
struct ProgramExit {
  int exitCode;
  std::optional<Failure> failure;
};

// Ends the program with the exit code, the last screen as it stands.
[[noreturn]] void EndProgram(int exitCode);

// Ends the program with a failure the program found itself.
[[noreturn]] void RaiseFailure(Failure failure, SourcePlace where = SourcePlace::current());
// Tests what a call gave back: a failure ends the program with its code,
// raised from here.
inline void IoCheck(Failure outcome, SourcePlace where = SourcePlace::current()) {
  if (outcome) RaiseFailure(std::move(outcome), where);
}

// The two numbers that name a failing place in the run-time error line.
struct FailingPlace {
  std::uint16_t segment;
  std::uint16_t offset;
};
FailingPlace PlaceOf(const SourcePlace& where);

// "Runtime error 005 at SSSS:OOOO.", without a line end: the code as three
// digits, the place where the failure was raised.
std::string RuntimeErrorText(const Failure& failure);

}  // namespace orbilex
