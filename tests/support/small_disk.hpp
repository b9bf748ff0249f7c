// SPDX-License-Identifier: MIT
// A small tmpfs mounted over a test's directory, to fill up or make read-only.
// The mount lives in a private mount namespace of the test process, so nothing
// is left mounted if a test dies; a user namespace gives a non-root user one.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace tagger::testing {

class SmallDisk {
 public:
  // Mounts `bytes` of tmpfs on `dir`; ok() says whether it worked, why() why not.
  SmallDisk(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    if (const std::string& refused = NamespaceRefused(); !refused.empty()) {
      why_ = "cannot mount a small tmpfs: " + refused;
      return;
    }
    if (!KeptPrivate(dir_)) {
      why_ = "cannot mount a small tmpfs: no mount above " + dir_.string() +
             " can be made private (a chroot whose root is no mount point)";
      return;
    }
    std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    if (!mounted_) why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Moves the process into its private mount namespace, once; "" when it is
  // there, else why not. A user namespace can only be made while the process
  // has one thread: a test that starts threads calls this first.
  static const std::string& NamespaceRefused() {
    static const std::string refused = PrivateNamespace();
    return refused;
  }

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }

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
  // Root makes a mount namespace directly; anyone else first makes a user
  // namespace that maps its own user and group to themselves (the kernel
  // refuses one inside a chroot, and to a process that has started threads).
  static std::string PrivateNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
      const uid_t uid = ::getuid();
      const gid_t gid = ::getgid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare refused (") + std::strerror(errno) + ")";
      if (!WriteFile("/proc/self/setgroups", "deny") ||
          !WriteFile("/proc/self/uid_map",
                     std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
          !WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return "the user namespace's identity maps cannot be written";
    }
    RootPrivate() = ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return "";
  }
  static bool& RootPrivate() {
    static bool root_private = false;
    return root_private;
  }
  // Whether a mount on `dir` stays in this namespace: propagation is off for
  // every mount, or, where the root is no mount point (a plain chroot), for
  // the nearest mount above `dir` that can be named here.
  static bool KeptPrivate(const std::filesystem::path& dir) {
    if (RootPrivate()) return true;
    for (std::filesystem::path p = dir; p.has_relative_path(); p = p.parent_path()) {
      if (::mount("none", p.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
    }
    return false;
  }
  static bool WriteFile(const char* path, const std::string& text) {
    std::ofstream f(path);
    f << text;
    f.close();
    return !f.fail();
  }

  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace tagger::testing
