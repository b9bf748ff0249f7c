// SPDX-License-Identifier: MIT
// A small tmpfs mounted over a test's directory, to fill up or make read-only.
// Needs root; the mount lives in a private mount namespace of the test process
// where one can be made, so nothing is left mounted if a test dies.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace tagger::testing {

class SmallDisk {
 public:
  // Mounts `bytes` of tmpfs on `dir`; ok() says whether it worked.
  SmallDisk(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    static const bool private_ns = [] {
      return ::unshare(CLONE_NEWNS) == 0 &&
             ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)private_ns;
    std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }

  // Writes a filler file until the disk is full.
  void Fill() {
    int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
  }
  void Free() { std::filesystem::remove(dir_ / "filler"); }

  bool ReadOnly(bool on) {
    unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace tagger::testing
