// SPDX-License-Identifier: MIT
// A FIFO standing in for a printer, with the test as its reader: the reader can
// be plugged in and out, and what reached it drained.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tagger::testing {

// Everything readable now from a non-blocking descriptor.
inline std::string DrainFd(int fd) {
  std::string out;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

class FifoPrinter {
 public:
  FifoPrinter() = default;
  explicit FifoPrinter(std::string path) { Make(std::move(path)); }
  ~FifoPrinter() { CloseReader(); }
  FifoPrinter(const FifoPrinter&) = delete;
  FifoPrinter& operator=(const FifoPrinter&) = delete;

  // Creates the FIFO; false when it could not be made.
  bool Make(std::string path) {
    path_ = std::move(path);
    return ::mkfifo(path_.c_str(), 0600) == 0;
  }
  void OpenReader() { reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK); }
  // Opens the reader on a pipe of one page, so a test can fill it; the pipe's
  // size, or -1 when it could not be shrunk.
  int OpenSmallReader() {
    OpenReader();
    return ::fcntl(reader_, F_SETPIPE_SZ, 4096);
  }
  void CloseReader() {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }
  std::string Drain() { return DrainFd(reader_); }
  int reader() const { return reader_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int reader_ = -1;
};

}  // namespace tagger::testing
