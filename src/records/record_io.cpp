// SPDX-License-Identifier: MIT
// Opening a record file and reserving room for an append.
#include "records/record_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/sys_calls.hpp"

namespace tagger {

int OpenRecordFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = sys::Current().Open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;  // not a record file: the disk message, or not found when reading
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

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
