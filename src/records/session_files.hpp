// SPDX-License-Identifier: MIT
// The session files of the working directory (every regular file whose name
// ends in ".TMP") and the directory lock that keeps another copy of the program
// from deleting them while this one runs. Reports by code, not to a sink: the
// record files run it under their retry and report loop.
#pragma once

#include <filesystem>

#include "base/failure.hpp"
#include "base/unique_fd.hpp"

namespace tagger {

class SessionFiles {
 public:
  // Takes a shared advisory lock (flock) on the directory for as long as it
  // lives; every copy of the program running in the directory holds one. When
  // another copy holds it exclusively (it is deleting), waits a moment; if that
  // is not enough, HoldShared takes it later.
  explicit SessionFiles(const std::filesystem::path& dir);

  // Takes the shared lock if it is not held, waiting for another copy's
  // deletion to end: called before a session file is written, so no copy ever
  // writes one without it.
  void HoldShared();

  // Deletes the session files: kNone, or kFilesInUse (another copy holds the lock:
  // nothing is deleted), kFileNotFound (there are none), or the code of a file
  // that could not be deleted. The lock is taken exclusive without waiting for
  // the deletion and is shared again afterwards.
  Failure DeleteAll();

 private:
  // LOCK_SH, waiting (0) or not (LOCK_NB); whether it is held now.
  bool TakeShared(int wait);

  std::filesystem::path dir_;
  UniqueFd lock_;
  bool shared_ = false;
};

}  // namespace tagger
