#include "support/platform_error.h"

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

}  // namespace orbilex
