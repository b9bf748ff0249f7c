// SPDX-License-Identifier: MIT
// The record files: opening, whole-line appends and their take-back, fields
// read, the session files deleted, each under the retry and report loop.
#include "records/record_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/error_codes.hpp"
#include "base/sys_calls.hpp"
#include "base/unique_fd.hpp"
#include "records/field_reader.hpp"
#include "records/record_io.hpp"
#include "records/torn_record.hpp"

namespace tagger {

// An open record file; its descriptor is closed with it.
struct RecordFiles::File {
  UniqueFd fd;
  bool reading = false;
  std::optional<FieldReader> reader;
  std::string buffer;       // a torn last record's completion, then the line
  bool tail_whole = false;  // the file's last record was completed or found whole
  std::filesystem::path path;
};

RecordFiles::RecordFiles(FailureSink& sink, std::filesystem::path dir)
    : sink_(sink), dir_(std::move(dir)), session_files_(dir_), journal_(dir_) {}

RecordFiles::~RecordFiles() = default;

template <typename Op>
void RecordFiles::Attempt(Op op) {
  for (int retries = 0;; ++retries) {
    Failure c = op();
    if (c == Failure::kNone) break;
    if (before_failure_) before_failure_();
    if (sink_.Fail(c, retries) == Resolution::kContinue) break;
  }
}

RecordFiles::File* RecordFiles::FileOn(int ch) const {
  if (ch == 1) return files_[0].get();
  if (ch == 3) return files_[1].get();
  return nullptr;
}

bool RecordFiles::IsOpen(int ch) const { return FileOn(ch) != nullptr; }

static int Slot(int ch) { return ch == 1 ? 0 : ch == 3 ? 1 : -1; }

void RecordFiles::OpenAppend(int ch, std::string_view name) {
  std::string path = (dir_ / std::string(name)).string();
  // A session file is only written under the directory's shared lock, so
  // another copy's deletion cannot take it away unseen.
  if (name.ends_with(".TMP")) session_files_.HoldShared();
  Attempt([&] {
    if (Slot(ch) < 0) return code::kBadFileNumber;
    if (IsOpen(ch)) return code::kFileAlreadyOpen;
    // Read as well as append, so the last byte can be looked at before a line
    // is added; a file that may only be written is still appended to.
    int fd = OpenRecordFile(path, O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0 && errno == EACCES) fd = OpenRecordFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return FileErrorCode(errno, true);
    auto f = std::make_unique<File>();
    f->fd.reset(fd);
    f->path = path;
    files_[Slot(ch)] = std::move(f);
    return Failure::kNone;
  });
}

void RecordFiles::OpenRead(int ch, std::string_view name) {
  std::string path = (dir_ / std::string(name)).string();
  Attempt([&] {
    if (Slot(ch) < 0) return code::kBadFileNumber;
    if (IsOpen(ch)) return code::kFileAlreadyOpen;
    int fd = OpenRecordFile(path, O_RDONLY);
    if (fd < 0) return errno == EINVAL ? code::kFileNotFound : FileErrorCode(errno, false);
    auto f = std::make_unique<File>();
    f->fd.reset(fd);
    f->reading = true;
    f->reader.emplace([fd](char* buf, std::size_t cap) -> ssize_t {
      for (;;) {
        ssize_t n = ::read(fd, buf, cap);
        if (n >= 0) return n;
        if (errno != EINTR) return -errno;
      }
    });
    files_[Slot(ch)] = std::move(f);
    return Failure::kNone;
  });
}

void RecordFiles::BeginSave(std::string_view master, std::string_view session) {
  // The session file is written under the directory's shared lock; taken
  // before the journal measures it, so no deletion comes between.
  if (!session.empty()) session_files_.HoldShared();
  Attempt([&] {
    bool undone = false;
    if (int err = journal_.Begin(master, session, undone)) return FileErrorCode(err, true);
    return Failure::kNone;
  });
}

void RecordFiles::CommitSave() {
  Attempt([&] {
    if (int err = journal_.Commit()) return FileErrorCode(err, true);
    return Failure::kNone;
  });
}

void RecordFiles::Sync(int ch) {
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || f->reading) return code::kBadFileNumber;
    if (sys::Current().Fsync(f->fd.get()) != 0 && errno != EINVAL) return code::kDiskMedia;
    return Failure::kNone;
  });
}

bool RecordFiles::UndoSave() {
  CloseAll();
  return journal_.Undo() == 0;
}

void RecordFiles::AppendLine(int ch, std::string_view line) {
  AppendRecords(ch, line, FieldsInLine(line));
}

void RecordFiles::AppendRecords(int ch, std::string_view records, int fields, bool sync) {
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || f->reading) return code::kBadFileNumber;
    struct stat st;
    if (::fstat(f->fd.get(), &st) != 0) return FileErrorCode(errno, true);
    off_t before = st.st_size;
    // A torn last record (a write cut short by a crash, a file written by
    // other means) is made whole first, in the same write, so the new records
    // are read as such and later reads stay in step. Once per file: what this
    // channel appended since ends in whole records.
    std::string_view out = records;
    f->buffer.clear();
    if (!f->tail_whole) {
      if (int err = CompleteTornRecord(f->fd.get(), before, fields, f->buffer))
        return FileErrorCode(err, true);
      if (!f->buffer.empty()) out = f->buffer.append(records);
    }
    // A full disk fails here, before any byte of the record is in the file.
    if (int err = ReserveAppend(f->fd.get(), before, out.size())) return FileErrorCode(err, true);
    ssize_t n;
    do {
      n = sys::Current().Write(f->fd.get(), out.data(), out.size());
    } while (n < 0 && errno == EINTR);
    int err = n < 0 ? errno : 0;
    if (n >= 0 && static_cast<std::size_t>(n) != out.size())
      err = ENOSPC;  // short write: disk full
    bool synced = err != 0 || !sync || sys::Current().Fsync(f->fd.get()) == 0 || errno == EINVAL;
    if (err != 0 || !synced) {
      // Never leave part of a record behind: a retry writes the whole line again.
      if (n > 0 && sys::Current().Ftruncate(f->fd.get(), before) != 0) return code::kDiskMedia;
      if (!synced) return code::kDiskMedia;
      return FileErrorCode(err, true);
    }
    last_appended_ = {f->path, before, static_cast<off_t>(out.size())};
    f->tail_whole = true;
    return Failure::kNone;
  });
}

std::string RecordFiles::ReadField(int ch) {
  std::string field;
  ReadField(ch, field);
  return field;
}

void RecordFiles::ReadField(int ch, std::string& field) {
  // The usual case without the retry machinery: a batch run reads a field
  // millions of times.
  if (File* f = FileOn(ch); f && f->reading && !f->reader->Error()) {
    f->reader->ReadField(field);
    if (!f->reader->Error()) return;
  }
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || !f->reading) return code::kBadFileNumber;
    f->reader->ReadField(field);
    if (f->reader->Error()) return FileErrorCode(f->reader->Error(), false);
    return Failure::kNone;
  });
}

bool RecordFiles::Eof(int ch) {
  bool at_end = true;
  Attempt([&] {
    File* f = FileOn(ch);
    if (!f || !f->reading) return code::kBadFileNumber;
    at_end = f->reader->AtEnd();
    if (f->reader->Error()) return FileErrorCode(f->reader->Error(), false);
    return Failure::kNone;
  });
  return at_end;
}

void RecordFiles::Close(int ch) {
  int s = Slot(ch);
  if (s >= 0) files_[s].reset();
}

void RecordFiles::CloseAll() {
  Close(1);
  Close(3);
}

void RecordFiles::DeleteTmpFiles() {
  Attempt([&] { return session_files_.DeleteAll(); });
}

}  // namespace tagger
