#pragma once
// The one table that turns the platform's error numbers into failure codes.
#include <string_view>

#include "support/failure.h"

namespace orbilex {

// What went wrong, as far as the code is decided by the operation rather
// than by an error number.
inline constexpr FailureCode kFileMissing = 2;
inline constexpr FailureCode kNoFreeHandle = 4;
inline constexpr FailureCode kAccessDenied = 5;
inline constexpr FailureCode kReadPastEnd = 100;
inline constexpr FailureCode kDiskFull = 101;
inline constexpr FailureCode kWriteProtected = 150;
inline constexpr FailureCode kDriveNotReady = 152;
inline constexpr FailureCode kOutOfPaper = 159;
inline constexpr FailureCode kWriteFault = 160;
inline constexpr FailureCode kReadFault = 161;
inline constexpr FailureCode kGeneralFailure = 162;

// The failure code of a failed file or device call with the given errno.
FailureCode FailureFromErrno(int error);

// What a system call on the file gave back when it failed with the errno.
Failure SystemFailure(std::string_view file, int error);

// The failure code of a print-service call that failed with the given IPP
// status; never 0, since the call failed whatever the status says.
FailureCode FailureFromPrintStatus(int status);

}  // namespace orbilex
