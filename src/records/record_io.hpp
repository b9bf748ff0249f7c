// SPDX-License-Identifier: MIT
// The two steps every record file write begins with: opening the file without
// blocking and keeping it only when it is a regular file, and reserving the
// disk space of a record before it is written, so that a full disk fails the
// append before any byte of the record lands in the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tagger {

// Opens a record file without blocking (a FIFO or a device standing in its
// place must not hang the program) and keeps it only when it is a regular
// file, blocking again; the descriptor, or -1 with errno set (EINVAL: not a
// regular file).
int OpenRecordFile(const std::string& path, int flags);

// Allocates `length` bytes from `at` (the file's end) without changing the
// file's length. 0 when the space is there, or when the file system cannot
// reserve (the caller's write then finds out, and cuts back a part-write);
// else the errno (ENOSPC, EDQUOT, EFBIG, EIO ...).
int ReserveAppend(int fd, off_t at, std::size_t length);

}  // namespace tagger
