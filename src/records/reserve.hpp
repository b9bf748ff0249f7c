// SPDX-License-Identifier: MIT
// Reserving the disk space of a record before it is written, so that a full
// disk fails the append before any byte of the record lands in the file: a
// program killed at any moment then leaves the record whole or absent.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tagger {

// Allocates `length` bytes from `at` (the file's end) without changing the
// file's length. 0 when the space is there, or when the file system cannot
// reserve (the caller's write then finds out, and cuts back a part-write);
// else the errno (ENOSPC, EDQUOT, EFBIG, EIO ...).
int ReserveAppend(int fd, off_t at, std::size_t length);

}  // namespace tagger
