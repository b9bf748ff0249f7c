// SPDX-License-Identifier: MIT
// The record files on their numbered channels: 1 for the record file being read
// or appended to, 3 for the session file being appended to. Every failing
// operation hands its code to the failure sink and retries or skips as told;
// none reports a failure to its caller.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "records/save_journal.hpp"
#include "records/session_files.hpp"

namespace tagger {

class RecordFiles {
 public:
  RecordFiles(FailureSink& sink, std::filesystem::path dir);
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  void OpenAppend(int ch, std::string_view name);  // created when missing
  void OpenRead(int ch, std::string_view name);
  // One save of a kind's records: the master file, then the session file
  // (`session` "": the master alone), both or neither. BeginSave waits for the
  // kind's save lock, which every writer of the kind in the directory takes, so
  // appends never run into each other; undoes a save that another writer left
  // cut off; and journals where the files end, so a save cut off by a kill or
  // a power cut is undone by the next writer or start. CommitSave ends the
  // save; UndoSave cuts both files back to where they ended and reports to its
  // caller, not to the sink: true when they are as they were.
  void BeginSave(std::string_view master, std::string_view session);
  void CommitSave();
  bool UndoSave();
  bool InSave() const { return journal_.Active(); }
  // The kind's save lock shared while its files are read whole (the list
  // commands' export): no save of the kind is half in them meanwhile.
  UniqueFd ReadLock(std::string_view master) { return journal_.Shared(master); }
  // Runs when a save waits more than a second for another writer.
  void WaitNotice(std::function<void()> notice) { journal_.WaitNotice(std::move(notice)); }

  // Appends whole records of `fields` fields each (CR LF included) with a
  // single write and an fsync. A torn last record of the file is completed to
  // `fields` fields first, once for the channel's file, whatever the number of
  // records appended. A write that fails part way is cut back to where it
  // began, so a file only ever holds whole records. Without `sync` the fsync
  // waits for Sync, once after a run of appends (the save's journal undoes
  // them all if the program is cut off before).
  void AppendRecords(int ch, std::string_view records, int fields, bool sync = true);
  void Sync(int ch);
  // One record line; its fields are counted from it.
  void AppendLine(int ch, std::string_view line);
  // Where the last records appended on any channel went.
  struct Appended {
    std::filesystem::path path;
    off_t at = -1;   // the file's length before them
    off_t size = 0;  // what the append added (a torn tail's completion included)
  };
  const Appended& LastAppended() const { return last_appended_; }
  std::string ReadField(int ch);
  void ReadField(int ch, std::string& field);
  bool Eof(int ch);

  void Close(int ch);
  void CloseAll();
  bool IsOpen(int ch) const;

  // Deletes every regular file of the directory whose name ends in ".TMP"
  // (SessionFiles: while the record files live they hold the directory's
  // shared lock; when another copy of the program holds it the files are kept
  // and kFilesInUse is reported).
  void DeleteTmpFiles();

  // Runs before each failure is handed to the sink: the printer sends what it
  // holds, which was printed before the failing operation was asked for.
  void BeforeFailure(std::function<void()> hook) { before_failure_ = std::move(hook); }

  const std::filesystem::path& dir() const { return dir_; }

 private:
  struct File;
  File* FileOn(int ch) const;
  // Runs op until it succeeds (0) or the sink says continue.
  template <typename Op>
  void Attempt(Op op);

  FailureSink& sink_;
  std::filesystem::path dir_;
  SessionFiles session_files_;      // after dir_, which it is made from
  SaveJournal journal_;             // likewise
  std::unique_ptr<File> files_[2];  // channels 1 and 3
  Appended last_appended_;
  std::function<void()> before_failure_;
};

}  // namespace tagger
