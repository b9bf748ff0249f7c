// SPDX-License-Identifier: MIT
#include "records/reserve.hpp"

#include <fcntl.h>

#include <cerrno>

#include "base/sys_calls.hpp"

namespace tagger {

int ReserveAppend(int fd, off_t at, std::size_t length) {
  if (length == 0) return 0;
  int r;
  do {
    // Kept size: the append still writes at the end of what is there.
    r = sys::Current().Fallocate(fd, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  const int err = errno;
  // Not supported by the file system or the file: today's write and cut-back.
  if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == ENODEV) return 0;
  return err;
}

}  // namespace tagger
