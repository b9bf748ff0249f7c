// SPDX-License-Identifier: MIT
// The record files as the list commands reach them: through the program's own
// record files (RecordFiles), so records are appended as a save appends them (one whole write,
// fsync'd, cut back when it fails, a torn last line ended first) and read as
// Print File reads them, while the directory's shared lock keeps a running copy
// of the program from deleting the session files meanwhile.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kinds.hpp"

namespace tagger {

class RecordStore {
 public:
  // The record files of `dir`. Undoes, first, any save a writer left cut off
  // there, with a line on standard error for each; says on standard error when
  // a save waits more than a second for another program in the directory.
  explicit RecordStore(const std::filesystem::path& dir);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Appends the record lines to the kind's master file and, with `session`,
  // then to its session file; when the session file fails, the master's lines
  // are taken back, so both files gain them or neither does. "" when done,
  // else a sentence saying what failed and what the files hold now.
  std::string Append(const KindInfo& kind, bool session, std::string_view lines);

  // The same, for a list too large to hold: `produce` is called once for each
  // file written (the master, then the session file) and hands the record lines
  // to `write` in pieces of whole records, the same pieces each time; `write`
  // answers false once the file has failed, and `produce` should then stop.
  // Either file failing, or the program being cut off, leaves both as they
  // were (see RecordFiles::BeginSave).
  using Writer = std::function<bool(std::string_view records)>;
  std::string Append(const KindInfo& kind, bool session,
                     const std::function<void(const Writer& write)>& produce);

  // Reads every record of the named file of the directory, the kind's number
  // of fields each, as Print File reads them (a short last record with its
  // missing fields empty), and hands each to `each`, while no save of the kind
  // is under way (one waits, and a wait of over a second is told). "" when
  // done, else why not.
  std::string Read(const KindInfo& kind, std::string_view name,
                   const std::function<void(const Fields&)>& each);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tagger
