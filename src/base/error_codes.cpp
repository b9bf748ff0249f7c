// SPDX-License-Identifier: MIT
#include "base/error_codes.hpp"

#include <cerrno>

#include "base/failure.hpp"

namespace tagger {

int FileErrorCode(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return writing ? code::kDiskNotReady : code::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return code::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return code::kPermissionDenied;
    case ENOMEDIUM:
      return code::kDiskNotReady;
    case EIO:
      return code::kDiskMedia;
    case EBADF:
      return code::kBadFileNumber;
    default:
      return code::kDiskMedia;
  }
}

int PortErrorCode(int err) {
  switch (err) {
    case EAGAIN:
      return code::kDeviceTimeout;
    case ENOSPC:
      return code::kOutOfPaper;
    case EIO:
      return code::kDeviceFault;
    default:
      // ENOENT, ENXIO, ENODEV, EACCES, EPERM, EBUSY, EPIPE and whatever else
      // keeps the bytes from the printer: the device is not there.
      return code::kDeviceUnavailable;
  }
}

}  // namespace tagger
