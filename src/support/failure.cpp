#include "support/failure.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "support/present_hook.h"

namespace orbilex {

void EndProgram(int exitCode) {
  PresentBeforeWaiting();  // the last screen stays as the program left it
  throw ProgramExit{exitCode, std::nullopt};
}

void RaiseFailure(Failure failure, SourcePlace where) {
  failure.where = where;
  const int exitCode = failure.code;
  throw ProgramExit{exitCode, std::move(failure)};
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

std::string RuntimeErrorText(const Failure& failure) {
  const FailingPlace place = PlaceOf(failure.where);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", failure.code % 1000, place.segment,
                place.offset);
  return line;
}

}  // namespace orbilex
