// SPDX-License-Identifier: MIT
// The kind's save lock (an exclusive flock on its master file) and the journal
// that lets a cut-off save be undone. The journal is a few lines of text:
//   PERSONAL.DB 1234
//   PERSONAL.TMP -1
//   end
// each file's length before the save (-1: it did not exist), and "end" once the
// journal is whole. Records are written only after the journal is on disk, so a
// journal without its "end" means nothing was written yet.
#include "records/save_journal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/sys_calls.hpp"
#include "records/record_io.hpp"

namespace tagger {
namespace {

constexpr int kPatientTries = 20;  // a second, before the wait is told
constexpr std::chrono::milliseconds kPatientStep{50};

std::string Stem(std::string_view master) {
  const std::size_t dot = master.rfind('.');
  return std::string(master.substr(0, dot));
}

int SyncDirectory(const std::filesystem::path& dir) {
  UniqueFd fd(sys::Current().Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd.valid()) return errno;
  // A file system that cannot sync a directory keeps it in order anyway.
  if (sys::Current().Fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = sys::Current().Write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The length of the file `path`, -1 when there is none.
off_t LengthOf(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Cuts the file back to `length` (-1: to nothing) when it grew past it.
int CutBack(const std::filesystem::path& path, off_t length) {
  if (length < 0) length = 0;
  int fd;
  do {
    fd = sys::Current().Open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  } while (fd < 0 && errno == EINTR);
  // Gone (deleted session files), or not a file: nothing of the save is there.
  if (fd < 0) return errno == ENOENT || errno == EISDIR || errno == ENXIO ? 0 : errno;
  UniqueFd file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) || st.st_size <= length) return 0;
  if (sys::Current().Ftruncate(fd, length) != 0) return errno;
  if (sys::Current().Fsync(fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

std::string JournalName(std::string_view master) { return Stem(master) + ".JNL"; }
std::string SessionNameOf(std::string_view master) { return Stem(master) + ".TMP"; }

int SaveJournal::Lock(std::string_view master, bool wait, int op) {
  const std::string path = (dir_ / std::string(master)).string();
  // A save makes the master when missing (every writer of the kind meets its
  // lock there, and the save would make it anyway); a reader makes none. A
  // file that may not be written is locked all the same: flock needs no write
  // access.
  int fd = -1;
  if (op == LOCK_EX) {
    fd = OpenRecordFile(path, O_RDWR | O_CREAT);
    if (fd < 0 && errno == EACCES) fd = OpenRecordFile(path, O_WRONLY | O_CREAT);
  }
  if (fd < 0 && (op != LOCK_EX || errno == EACCES)) fd = OpenRecordFile(path, O_RDONLY);
  if (fd < 0) return errno;
  UniqueFd lock(fd);
  auto take = [&](int how) {
    int r;
    do {
      r = sys::Current().Flock(fd, how);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
  };
  int err = take(op | LOCK_NB);
  for (int i = 0; wait && err == EWOULDBLOCK && i < kPatientTries; ++i) {
    std::this_thread::sleep_for(kPatientStep);
    err = take(op | LOCK_NB);
  }
  if (wait && err == EWOULDBLOCK) {
    if (notice_) notice_();
    err = take(op);
  }
  if (err != 0) return err;
  lock_ = std::move(lock);
  journal_ = (dir_ / JournalName(master)).string();
  return 0;
}

int SaveJournal::UndoJournaled(bool& undone) {
  undone = false;
  UniqueFd fd(::open(journal_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return errno == ENOENT ? 0 : errno;
  std::string text(4096, '\0');
  const ssize_t n = ::read(fd.get(), text.data(), text.size());
  if (n < 0) return errno;
  text.resize(static_cast<std::size_t>(n));
  // Only the kind's own two files are ever cut: the journal names which of
  // them, and how far.
  const std::string master = std::filesystem::path(journal_).filename().string();
  const std::string stem = master.substr(0, master.size() - 4);
  std::vector<std::pair<std::string, off_t>> cuts;
  bool whole = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "end") {
      whole = true;
      break;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string name = line.substr(0, blank);
    if (name != stem + ".DB" && name != stem + ".TMP") continue;
    try {
      cuts.emplace_back(name, static_cast<off_t>(std::stoll(line.substr(blank + 1))));
    } catch (const std::exception&) {
      return EINVAL;
    }
  }
  if (whole) {
    for (const auto& [name, length] : cuts)
      if (int err = CutBack(dir_ / name, length)) return err;
    undone = true;
  }
  if (sys::Current().Unlink(journal_.c_str()) != 0 && errno != ENOENT) return errno;
  return SyncDirectory(dir_);
}

int SaveJournal::Begin(std::string_view master, std::string_view session, bool& undone) {
  undone = false;
  Release();
  if (int err = Lock(master, true)) return err;
  int err = UndoJournaled(undone);
  if (err == 0) {
    std::string text;
    for (std::string_view name : {master, session}) {
      if (name.empty()) continue;
      text += std::string(name) + ' ' +
              std::to_string(static_cast<long long>(LengthOf(dir_ / std::string(name)))) + '\n';
    }
    text += "end\n";
    int fd;
    do {
      fd = sys::Current().Open(journal_.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      err = errno;
    } else {
      UniqueFd file(fd);
      err = WriteAll(fd, text);
      if (err == 0 && sys::Current().Fsync(fd) != 0 && errno != EINVAL) err = errno;
      if (err == 0) err = SyncDirectory(dir_);
      // A journal that is not whole on disk must not stay: it would undo nothing,
      // but the next save would have to clear it first.
      if (err != 0) sys::Current().Unlink(journal_.c_str());
    }
  }
  if (err != 0) Release();
  return err;
}

int SaveJournal::Commit() {
  if (!Active()) return 0;
  if (sys::Current().Unlink(journal_.c_str()) != 0 && errno != ENOENT) {
    // An empty journal undoes nothing.
    const int err = errno;
    UniqueFd fd(sys::Current().Open(journal_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0));
    if (!fd.valid() || sys::Current().Fsync(fd.get()) != 0) return err;
  } else if (int err = SyncDirectory(dir_)) {
    return err;
  }
  Release();
  return 0;
}

int SaveJournal::Undo() {
  if (!Active()) return 0;
  bool undone = false;
  const int err = UndoJournaled(undone);
  // A file that cannot be cut back keeps the records, and the user is told so:
  // the journal goes, so no later writer takes them away unasked. (One that
  // cannot go either is undone by the next writer of the kind, first thing.)
  if (err != 0) Commit();
  Release();
  return err;
}

UniqueFd SaveJournal::Shared(std::string_view master) {
  Release();
  if (Lock(master, true, LOCK_SH) != 0) return {};
  journal_.clear();
  return std::move(lock_);
}

void SaveJournal::Release() {
  lock_.reset();
  journal_.clear();
}

bool SaveJournal::UndoCutOff(std::string_view master, int& err) {
  err = 0;
  Release();
  if (LengthOf(dir_ / JournalName(master)) < 0) return false;
  // A writer holding the lock is in the middle of its save: it is not cut off.
  if (int e = Lock(master, false)) {
    if (e != EWOULDBLOCK) err = e;
    return false;
  }
  bool undone = false;
  err = UndoJournaled(undone);
  Release();
  return undone;
}

std::vector<std::string> UndoCutOffSaves(const std::filesystem::path& dir,
                                         std::span<const std::string_view> masters) {
  std::vector<std::string> lines;
  SaveJournal journal(dir);
  for (std::string_view master : masters) {
    int err = 0;
    const std::string files = std::string(master) + " and " + SessionNameOf(master);
    if (journal.UndoCutOff(master, err))
      lines.push_back("undid a cut-off save: " + files + " are as before it");
    else if (err != 0)
      lines.push_back("could not undo a cut-off save in " + files + " (" + std::strerror(err) +
                      "); the next save of the kind tries again");
  }
  return lines;
}

}  // namespace tagger
