// SPDX-License-Identifier: MIT
// The list commands' one way to the record files: RecordFiles, with a failure
// sink that gives up at once and keeps the code, so a command reports it and
// ends instead of asking a user to retry.
#include "lists/record_store.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>

#include "base/unique_fd.hpp"
#include "records/record_files.hpp"
#include "records/save_journal.hpp"

namespace tagger {
namespace {

struct FirstFailure final : FailureSink {
  Failure code = Failure::kNone;
  Resolution Fail(Failure c) override {
    if (code == Failure::kNone) code = c;
    return Resolution::kContinue;
  }
};

std::string Reason(Failure code) {
  const std::string_view reason = CommandLineReason(code);
  if (!reason.empty()) return std::string(reason);
  return "failed (code " + std::to_string(Number(code)) + ")";
}

}  // namespace

struct RecordStore::Parts {
  explicit Parts(const std::filesystem::path& dir) : ch(sink, dir) {}
  FirstFailure sink;
  RecordFiles ch;
  // The reason of the first failure, named by file; "" when none.
  std::string Failed(std::string_view name) {
    if (sink.code == Failure::kNone) return "";
    return std::string(name) + ": " + Reason(sink.code);
  }
};

RecordStore::RecordStore(const std::filesystem::path& dir) : parts_(std::make_unique<Parts>(dir)) {
  for (const std::string& line : UndoCutOffSaves(dir, kMasterFiles))
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  parts_->ch.WaitNotice([] {
    std::fprintf(stderr, "%s: waiting for another program in this directory\n",
                 program_invocation_short_name);
  });
}

RecordStore::~RecordStore() = default;

std::string RecordStore::Append(const KindInfo& kind, bool session, std::string_view lines) {
  return Append(kind, session, [&](const Writer& write) { write(lines); });
}

std::string RecordStore::Append(const KindInfo& kind, bool session,
                                const std::function<void(const Writer& write)>& produce) {
  RecordFiles& ch = parts_->ch;
  parts_->sink.code = Failure::kNone;
  const std::string files =
      std::string(kind.master) + (session ? " and " + std::string(kind.session) : "");
  ch.BeginSave(kind.master, session ? kind.session : "");
  // The save's lock and journal sit beside the master: a failure there is its.
  if (std::string why = parts_->Failed(kind.master); !why.empty()) return why + "; nothing added";
  // Each file in turn, the same pieces; a failed file ends the save, and both
  // files go back to where it found them.
  auto fill = [&](int channel, std::string_view name) {
    ch.OpenAppend(channel, name);
    if (parts_->sink.code == Failure::kNone)
      produce([&](std::string_view records) {
        if (parts_->sink.code == Failure::kNone && !records.empty())
          ch.AppendRecords(channel, records, kind.field_count, false);
        return parts_->sink.code == Failure::kNone;
      });
    if (parts_->sink.code == Failure::kNone) ch.Sync(channel);
    ch.Close(channel);
    return parts_->Failed(name);
  };
  std::string why = fill(1, kind.master);
  if (why.empty() && session) why = fill(3, kind.session);
  if (why.empty()) {
    ch.CommitSave();
    why = parts_->Failed(kind.master);
  }
  if (why.empty()) return "";
  if (ch.UndoSave()) return why + "; nothing added";
  return why + "; the labels were added to " + std::string(kind.master) + " only";
}

std::string RecordStore::Read(const KindInfo& kind, std::string_view name,
                              const std::function<void(const Fields&)>& each) {
  RecordFiles& ch = parts_->ch;
  parts_->sink.code = Failure::kNone;
  const UniqueFd lock = ch.ReadLock(kind.master);
  ch.OpenRead(1, name);
  Fields f;
  while (parts_->sink.code == Failure::kNone && !ch.Eof(1)) {
    for (int i = 0; i < kind.field_count && parts_->sink.code == Failure::kNone; ++i)
      ch.ReadField(1, f[i]);
    if (parts_->sink.code == Failure::kNone) each(f);
  }
  ch.Close(1);
  return parts_->Failed(name);
}

}  // namespace tagger
