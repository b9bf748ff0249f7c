// SPDX-License-Identifier: MIT
// What the two list commands share on their command lines: usage errors, the
// version line and writing all of a buffer.
#pragma once

#include <string>
#include <string_view>

namespace tagger {

// "PROGRAM: MESSAGE (see PROGRAM --help)" on standard error; returns 2.
int UsageError(std::string_view program, std::string_view message);
// `text` on standard output; 0, or 1 with "PROGRAM: standard output: REASON"
// on standard error when it could not all be written (a full disk, a closed pipe).
int PrintAnswer(std::string_view program, std::string_view text);
// "PROGRAM (Pinewood Tag Composer) VERSION" through PrintAnswer.
int PrintVersion(std::string_view program);

// Writes all of `bytes` to `fd`; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);

}  // namespace tagger
