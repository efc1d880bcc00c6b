/*
 * Keeps one failure code pending for the whole process and turns it into the program's end.
 * Operations record through SetFailure, IoCheck takes what is pending, and ErrorStop sends its
 * line through the current character writer before EndProgram throws ProgramExit.
 */
#include "support/failure.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "support/present_hook.h"

namespace orbilex {
namespace {

FailureCode pendingCode = kNoFailure;
CharacterWriter standardOutput = nullptr;

void WriteToProcessOutput(std::uint8_t code) {
  ssize_t ignored = ::write(STDOUT_FILENO, &code, 1);
  (void)ignored;
}

}  // namespace

void SetFailure(FailureCode code) {
  // Recording 0 never clears an older code, so IoCheck with a successful code still stops on a
  // failure left pending before it.
  if (pendingCode == kNoFailure) pendingCode = code;
}

FailureCode PendingFailure() { return pendingCode; }

FailureCode TakeFailure() {
  FailureCode code = pendingCode;
  pendingCode = kNoFailure;
  return code;
}

void IoCheck(SourcePlace where) {
  if (pendingCode != kNoFailure) ErrorStop(TakeFailure(), where);
}

void IoCheck(FailureCode code, SourcePlace where) {
  SetFailure(code);
  IoCheck(where);
}

FailingPlace PlaceOf(const SourcePlace& where) {
  // The segment names the source unit (a hash of its base name), the offset
  // the line, so one failing place always gives the same two numbers.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  // FNV-1a over the base name; the cast keeps bytes above 127 from being sign-extended, which
  // would change the hash.
  for (char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return {static_cast<std::uint16_t>(hash ^ (hash >> 16)), static_cast<std::uint16_t>(where.line())};
}

void ErrorStop(FailureCode code, SourcePlace where) {
  // Cleared here as well, because a direct call does not pass through TakeFailure.
  pendingCode = kNoFailure;
  FailingPlace place = PlaceOf(where);
  char line[64];
  int length = std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                             place.segment, place.offset);
  for (int i = 0; i < length; ++i) WriteStandardOutput(static_cast<std::uint8_t>(line[i]));
  EndProgram(code);
}

void EndProgram(int exitCode) {
  PresentBeforeWaiting();  // the last screen stays as the program left it
  throw ProgramExit{exitCode};
}

void SetStandardOutput(CharacterWriter writer) { standardOutput = writer; }

void WriteStandardOutput(std::uint8_t code) {
  if (standardOutput != nullptr)
    standardOutput(code);
  else
    WriteToProcessOutput(code);
}

}  // namespace orbilex
