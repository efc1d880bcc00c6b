#include "support/platform_error.h"

#include <cups/ipp.h>

#include <cerrno>

namespace orbilex {

FailureCode FailureFromErrno(int error) {
  switch (error) {
    case 0:
      return kNoFailure;
    case ENOENT:
    case ENOTDIR:
      return kFileMissing;
    case EMFILE:
    case ENFILE:
      return kNoFreeHandle;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case ELOOP:
    case EEXIST:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case ECONNREFUSED:
    case ETIMEDOUT:
      return kDriveNotReady;
    case EIO:
      return kWriteFault;
    default:
      return kGeneralFailure;
  }
}

Failure SystemFailure(std::string_view file, int error) {
  // A call that failed failed, whatever the error number says.
  const FailureCode code = FailureFromErrno(error);
  return Failure{code != kNoFailure ? code : kGeneralFailure, std::string(file), error};
}

FailureCode FailureFromPrintStatus(int status) {
  switch (status) {
    // The queue is not there or cannot take a job now.
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
    case IPP_STATUS_ERROR_TIMEOUT:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TEMPORARY:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
      return kDriveNotReady;
    // The bytes did not get through: the connection broke (the library
    // reports that as an internal error), the device failed or the job was
    // cancelled under us.
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_DEVICE:
    case IPP_STATUS_ERROR_JOB_CANCELED:
      return kWriteFault;
    default:
      return kGeneralFailure;
  }
}

}  // namespace orbilex
