// SPDX-License-Identifier: MIT
// The system calls the record files and the printer make to move bytes, behind
// one seam, so a test or fuzz target can put faults (short writes, EAGAIN,
// ENOSPC, EPIPE, EIO, a stall, a lock held elsewhere, a queue the driver will
// not tell) in at any call. The program runs on the real calls.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>

namespace tagger::sys {

class Calls {
 public:
  virtual ~Calls() = default;
  virtual int Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
  virtual ssize_t Write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
  virtual int Poll(pollfd* fds, nfds_t n, int timeout_ms) { return ::poll(fds, n, timeout_ms); }
  virtual int Fsync(int fd) { return ::fsync(fd); }
  virtual int Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
  virtual int Fallocate(int fd, int mode, off_t at, off_t length) {
    return ::fallocate(fd, mode, at, length);
  }
  virtual int Flock(int fd, int op) { return ::flock(fd, op); }
  virtual int Unlink(const char* path) { return ::unlink(path); }
  virtual int Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
  // The ioctls that answer with a count or a word (TIOCOUTQ, FIONREAD,
  // LPGETSTATUS).
  virtual int IoctlCount(int fd, unsigned long request, int* count) {
    return ::ioctl(fd, request, count);
  }
  // The clock a write's stall time-out is measured on.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

// The calls in force: the real ones unless others were installed.
Calls& Current();
// Installs `calls` (nullptr: the real ones again). Not thread-safe; for tests.
void Install(Calls* calls);

// A printer FIFO whose reader went away, or a print server that hung up, gives
// EPIPE (reported as the device not being there) instead of killing the
// process: the program, and every test process, call this once at start.
void IgnoreBrokenPipes();

}  // namespace tagger::sys
