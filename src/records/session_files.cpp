// SPDX-License-Identifier: MIT
// Deleting the session files, and the directory lock shared by every copy of the
// program running in the directory.
#include "records/session_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/error_codes.hpp"
#include "base/failure.hpp"
#include "base/scope_exit.hpp"
#include "base/sys_calls.hpp"

namespace tagger {

namespace {
// How long start-up waits for another copy's deletion before it goes on and
// takes the lock later, before its first session file is written.
constexpr int kStartTries = 10;
constexpr std::chrono::milliseconds kStartWait{20};
}  // namespace

SessionFiles::SessionFiles(const std::filesystem::path& dir) : dir_(dir) {
  lock_.reset(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock_.valid()) return;
  // Another copy holds the lock exclusively only while it deletes: that is
  // over soon.
  for (int i = 0; i < kStartTries && !TakeShared(LOCK_NB); ++i)
    std::this_thread::sleep_for(kStartWait);
}

bool SessionFiles::TakeShared(int wait) {
  int r;
  do {
    r = sys::Current().Flock(lock_.get(), LOCK_SH | wait);
  } while (r != 0 && errno == EINTR);
  shared_ = r == 0;
  return shared_;
}

void SessionFiles::HoldShared() {
  // Waits in the kernel for a deletion by another copy to end.
  if (lock_.valid() && !shared_) TakeShared(0);
}

Failure SessionFiles::DeleteAll() {
  if (lock_.valid()) {
    const int r = sys::Current().Flock(lock_.get(), LOCK_EX | LOCK_NB);
    const int err = errno;
    // Converting lets the shared lock go first.
    shared_ = false;
    if (r != 0) {
      TakeShared(LOCK_NB);
      if (err == EWOULDBLOCK) return code::kFilesInUse;
    }
  }
  ScopeExit shared([this] {
    if (lock_.valid()) TakeShared(LOCK_NB);
  });
  std::error_code ec;
  std::filesystem::directory_iterator it(dir_, ec);
  if (ec) return FileErrorCode(ec.value(), true);
  std::vector<std::string> names;
  // A directory that cannot be read further ends the list, as at its end.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".TMP") != 0) continue;
    std::error_code st;
    if (it->symlink_status(st).type() == std::filesystem::file_type::regular) names.push_back(name);
  }
  if (names.empty()) return code::kFileNotFound;
  for (const auto& name : names)
    if (::unlink((dir_ / name).c_str()) != 0 && errno != ENOENT) return FileErrorCode(errno, true);
  return Failure::kNone;
}

}  // namespace tagger
