#include "shell/command_failure.h"

#include <cstring>

#include "support/platform_error.h"

namespace orbilex {
namespace {

// What the failure code means where no error number tells the reason.
std::string MeaningOf(FailureCode code) {
  switch (code) {
    case kFileMissing: return "file missing";
    case kNoFreeHandle: return "no free file handle";
    case kAccessDenied: return "access denied (a read-only file, or no plain file of that name)";
    case kReadPastEnd: return "a record read came back short (not a whole number of 142-byte records)";
    case kDiskFull: return "the disk is full";
    default: return "device error";
  }
}

}  // namespace

std::string DescribeFailure(const Failure& failure) {
  std::string text;
  if (failure.file == ".") {
    text = "the current directory: ";
  } else if (!failure.file.empty()) {
    text = failure.file + ": ";
  }
  text += failure.systemError != 0 ? std::strerror(failure.systemError) : MeaningOf(failure.code);
  // "Runtime error 005 at 1A2B:0042." as "(runtime error 005 at 1A2B:0042)".
  std::string line = RuntimeErrorText(failure);
  line.pop_back();
  line[0] = 'r';
  return text + " (" + line + ")";
}

}  // namespace orbilex
