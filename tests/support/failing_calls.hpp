// SPDX-License-Identifier: MIT
// System calls that fail where a test says, installed while it lives: an open,
// a write or a space reservation the test picks fails with the errno it gives;
// every other call is the real one.
#pragma once

#include <cerrno>
#include <functional>

#include "base/sys_calls.hpp"

namespace tagger::testing {

class FailingCalls final : public sys::Calls {
 public:
  FailingCalls() { sys::Install(this); }
  ~FailingCalls() override { sys::Install(nullptr); }
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  // The errno an open with these flags fails with; 0 for the real call.
  std::function<int(int flags)> open_fails;
  // The errno the write numbered `n` (from 1) fails with; 0 for the real call.
  std::function<int(int n)> write_fails;
  int writes = 0;
  // The errno every space reservation fails with; 0 for the real call.
  int fallocate_fails = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    if (int e = open_fails ? open_fails(flags) : 0) return Failed(e);
    return sys::Calls::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    if (int e = write_fails ? write_fails(++writes) : 0) return Failed(e);
    return sys::Calls::Write(fd, buf, n);
  }
  int Fallocate(int fd, int mode, off_t at, off_t length) override {
    if (fallocate_fails) return Failed(fallocate_fails);
    return sys::Calls::Fallocate(fd, mode, at, length);
  }

 private:
  static int Failed(int e) {
    errno = e;
    return -1;
  }
};

}  // namespace tagger::testing
