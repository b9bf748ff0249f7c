// SPDX-License-Identifier: MIT
// Completing a torn last record. A record file read by counting fields (the
// field reader) stays in step only while every record has all the fields of its
// kind; a write cut short by a crash, or a file written by other means, can end
// in a record that lacks some, or lacks its closing quote or its line end.
// Before records are appended, the torn one is made whole of its kind with what
// survived of it kept: an open quote closed, the missing fields added empty, and
// the line ended. The file is measured by the field reader itself, so what is
// completed is what Print File and Review will read.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tagger {

// What completes the record file `bytes` into whole records of `fields` fields
// each; "" when its last record is whole and ended.
std::string TornCompletion(std::string_view bytes, int fields);

// The same for the open file `fd` (`size` bytes long), read from its start as
// the reader will read it. Returns 0, or the errno of a failed read.
int CompleteTornRecord(int fd, off_t size, int fields, std::string& completion);

// The number of fields in one record line as the reader takes it.
int FieldsInLine(std::string_view line);

// True when the file at `path` holds `line` as its bytes up to `end` (a record
// appended earlier still stands where it went, whatever was appended since).
bool RecordStandsAt(const std::filesystem::path& path, off_t end, std::string_view line);

}  // namespace tagger
