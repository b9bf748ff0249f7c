// SPDX-License-Identifier: MIT
// Deleting the session files, and the directory lock shared by every copy of the
// program running in the directory.
#include "records/session_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "base/error_codes.hpp"
#include "base/failure.hpp"
#include "base/scope_exit.hpp"

namespace tagger {

SessionFiles::SessionFiles(const std::filesystem::path& dir) : dir_(dir) {
  lock_.reset(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock_.valid()) ::flock(lock_.get(), LOCK_SH | LOCK_NB);
}

int SessionFiles::DeleteAll() {
  if (lock_.valid() && ::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::flock(lock_.get(), LOCK_SH | LOCK_NB);  // the shared lock may have been let go
    if (err == EWOULDBLOCK) return code::kFilesInUse;
  }
  ScopeExit shared([this] {
    if (lock_.valid()) ::flock(lock_.get(), LOCK_SH | LOCK_NB);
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
  return 0;
}

}  // namespace tagger
