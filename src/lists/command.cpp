// SPDX-License-Identifier: MIT
// Usage errors, answers and whole writes of the list commands.
#include "lists/command.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tagger_version.hpp"

namespace tagger {

int UsageError(std::string_view program, std::string_view message) {
  // A string_view need not end in a zero byte, so each is printed with its length as the
  // precision, which printf takes as an int.
  std::fprintf(stderr, "%.*s: %.*s (see %.*s --help)\n", static_cast<int>(program.size()),
               program.data(), static_cast<int>(message.size()), message.data(),
               static_cast<int>(program.size()), program.data());
  return 2;
}

int PrintAnswer(std::string_view program, std::string_view text) {
  const int error = WriteAll(STDOUT_FILENO, text);
  if (error == 0) return 0;
  std::fprintf(stderr, "%.*s: standard output: %s\n", static_cast<int>(program.size()),
               program.data(), std::strerror(error));
  return 1;
}

int PrintVersion(std::string_view program) {
  return PrintAnswer(program, std::string(program) + " (Pinewood Tag Composer) " + kVersion + "\n");
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal before any byte was written is no failure; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing sets no errno, and retrying it could loop forever, so it is reported as
    // EIO.
    if (n <= 0) return n < 0 ? errno : EIO;
    // A pipe may take part of the buffer; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace tagger
