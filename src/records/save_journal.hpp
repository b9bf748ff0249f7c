// SPDX-License-Identifier: MIT
// The save lock and journal of one kind's two record files. Every writer of a
// kind in a directory (copies of the program, the list commands) saves under
// an exclusive lock on the kind's master file; before the first byte goes in,
// a journal beside it ("PERSONAL.JNL") notes where the master and the session
// file end. A save that finishes removes its journal; one cut off by a kill or
// a power cut leaves it, and the next writer or start in the directory cuts
// both files back to those lengths, so a save is in both files or in neither.
// Reports by errno, not to a sink: the record files run it under their retry
// and report loop.
#pragma once

#include <sys/file.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.hpp"

namespace tagger {

// The journal's name for a master file: "PERSONAL.DB" -> "PERSONAL.JNL".
std::string JournalName(std::string_view master);
// The session file of the same kind: "PERSONAL.DB" -> "PERSONAL.TMP".
std::string SessionNameOf(std::string_view master);

// Undoes the saves cut off in the kinds of these master files of `dir` when no
// writer is in them now; one line a save undone (or one that could not be), for
// the user.
std::vector<std::string> UndoCutOffSaves(const std::filesystem::path& dir,
                                         std::span<const std::string_view> masters);

class SaveJournal {
 public:
  explicit SaveJournal(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~SaveJournal() { Release(); }
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // Runs when the lock is not had within a second (another writer holds it).
  void WaitNotice(std::function<void()> notice) { notice_ = std::move(notice); }

  // Takes the kind's lock (waiting for it), undoes a save another writer left
  // cut off, and journals the two files' lengths. 0 or an errno; the lock is
  // not held after a failure. `undone` tells whether a cut-off save was undone.
  int Begin(std::string_view master, std::string_view session, bool& undone);
  // The save is whole: the journal goes and the lock with it. 0 or an errno
  // (the journal could be neither removed nor emptied: the lock stays).
  int Commit();
  // Cuts both files back to the lengths journaled, then commits. 0 or an errno
  // (what could not be cut back stays, and so does the save: committed).
  int Undo();
  bool Active() const { return lock_.valid(); }
  // Lets the lock go without touching the journal (a save given up while the
  // journal could not be written or removed).
  void Release();

  // The kind's lock shared, for reading its files whole: waits (with the
  // notice) while a writer is in its save. An invalid descriptor when there is
  // no master file to lock (nothing was ever saved).
  UniqueFd Shared(std::string_view master);

  // Undoes a save cut off in the kind's files when no writer holds its lock
  // now; true when there was one. Leaves the lock free.
  bool UndoCutOff(std::string_view master, int& err);

 private:
  // Takes the lock on the master (`op`: LOCK_EX or LOCK_SH), waiting when
  // `wait`; 0 or an errno.
  int Lock(std::string_view master, bool wait, int op = LOCK_EX);
  // Undoes what the journal on disk says, if there is one; `undone` says so.
  int UndoJournaled(bool& undone);

  std::filesystem::path dir_;
  std::function<void()> notice_;
  UniqueFd lock_;
  std::string journal_;  // its path while the lock is held
};

}  // namespace tagger
