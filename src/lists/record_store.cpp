// SPDX-License-Identifier: MIT
// The list commands' one way to the record files: RecordFiles, with a failure
// sink that gives up at once and keeps the code, so a command reports it and
// ends instead of asking a user to retry.
#include "lists/record_store.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/unique_fd.hpp"
#include "records/record_files.hpp"

namespace tagger {
namespace {

struct FirstFailure final : FailureSink {
  int code = 0;
  Resolution Fail(int c) override {
    if (code == 0) code = c;
    return Resolution::kContinue;
  }
};

std::string Reason(int code) {
  switch (code) {
    case code::kFileNotFound:
      return "not found, or not a regular file";
    case code::kDiskFull:
      return "the disk is full";
    case code::kPermissionDenied:
      return "permission denied, or a read-only disk";
    case code::kDiskNotReady:
      return "the directory or its disk is gone";
    case code::kDiskMedia:
    case code::kDeviceIo:
      return "a disk error";
    default:
      return "failed (code " + std::to_string(code) + ")";
  }
}

// The directory's shared lock, waited for: a copy of the program deleting its
// session files holds it exclusive for as long as that takes, and records
// added meanwhile could go with them. (RecordFiles takes it again without
// waiting, as the program does.)
UniqueFd SharedLock(const std::filesystem::path& dir) {
  UniqueFd lock(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock.valid())
    while (::flock(lock.get(), LOCK_SH) != 0 && errno == EINTR) {
    }
  return lock;
}

}  // namespace

struct RecordStore::Parts {
  explicit Parts(const std::filesystem::path& dir) : lock(SharedLock(dir)), ch(sink, dir) {}
  UniqueFd lock;
  FirstFailure sink;
  RecordFiles ch;
  // The reason of the first failure, named by file; "" when none.
  std::string Failed(std::string_view name) {
    if (sink.code == 0) return "";
    return std::string(name) + ": " + Reason(sink.code);
  }
};

RecordStore::RecordStore(const std::filesystem::path& dir) : parts_(std::make_unique<Parts>(dir)) {}

RecordStore::~RecordStore() = default;

std::string RecordStore::Append(const KindInfo& kind, bool session, std::string_view lines) {
  RecordFiles& ch = parts_->ch;
  parts_->sink.code = 0;
  ch.OpenAppend(1, kind.master);
  if (parts_->sink.code == 0) ch.AppendLine(1, lines);
  const RecordFiles::Appended master = ch.LastAppended();
  ch.Close(1);
  if (std::string why = parts_->Failed(kind.master); !why.empty()) return why + "; nothing added";
  if (!session) return "";
  ch.OpenAppend(3, kind.session);
  if (parts_->sink.code == 0) ch.AppendLine(3, lines);
  ch.Close(3);
  std::string why = parts_->Failed(kind.session);
  if (why.empty()) return "";
  if (ch.TakeBack(master)) return why + "; nothing added";
  return why + "; the labels were added to " + std::string(kind.master) + " only";
}

std::string RecordStore::Append(const KindInfo& kind, bool session,
                                const std::function<void(const Writer& write)>& produce) {
  std::string lines;
  produce([&](std::string_view records) {
    lines += records;
    return true;
  });
  return Append(kind, session, lines);
}

std::string RecordStore::Read(const KindInfo& kind, std::string_view name,
                              const std::function<void(const Fields&)>& each) {
  RecordFiles& ch = parts_->ch;
  parts_->sink.code = 0;
  ch.OpenRead(1, name);
  Fields f;
  while (parts_->sink.code == 0 && !ch.Eof(1)) {
    for (int i = 0; i < kind.field_count && parts_->sink.code == 0; ++i) ch.ReadField(1, f[i]);
    if (parts_->sink.code == 0) each(f);
  }
  ch.Close(1);
  return parts_->Failed(name);
}

}  // namespace tagger
