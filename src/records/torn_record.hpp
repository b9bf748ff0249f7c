// SPDX-License-Identifier: MIT
// Completing a torn last record. A record file read by counting fields (the
// field reader) stays in step only while every record has all the fields of its
// kind; a write cut short by a crash, or a file written by other means, can end
// in a record that lacks some, or lacks its closing quote or its line end.
// Before a record is appended, the torn one is made whole of its kind with what
// survived of it kept: an open quote closed, the missing fields added empty, and
// the line ended.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tagger {

// Follows a record file's bytes the way the field reader takes them apart into
// fields, counting the fields of the record in progress.
class RecordScan {
 public:
  // `fields`: the number of fields a record of the kind has (0: count only).
  explicit RecordScan(int fields = 0) : fields_(fields) {}
  void Feed(std::string_view bytes);
  // Fields ended since the file began, and whether one is in progress.
  long FieldsEnded() const { return ended_; }
  bool InField() const { return at_ != At::kBetween; }
  // What completes the last record into a whole one, "" when it is whole and
  // ended. `last` is the file's last byte ('\n' for an empty file).
  std::string Completion(char last) const;

 private:
  enum class At { kBetween, kQuoted, kAfterQuote, kBare };
  int fields_;
  long ended_ = 0;
  At at_ = At::kBetween;
};

// The number of fields in one record line as the reader takes it (the kind of a
// line being appended tells how many fields its file's records have).
int FieldsInLine(std::string_view line);

// What completes the last record of the open file `fd` (`size` bytes long) into
// a whole record of `fields` fields (see RecordScan::Completion). The file is
// read from its start, as the reader will read it. Returns 0, or the errno of a
// failed read.
int CompleteTornRecord(int fd, off_t size, int fields, std::string& completion);

// True when the file at `path` is `end` bytes long and ends with `line` (a record
// appended earlier is still the file's last).
bool RecordStandsAt(const std::filesystem::path& path, off_t end, std::string_view line);

}  // namespace tagger
