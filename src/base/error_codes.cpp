// SPDX-License-Identifier: MIT
// The failure list's errno rows and command-line reasons, expanded into lookups.
#include "base/error_codes.hpp"

#include <cerrno>

namespace tagger {

namespace {

enum class Channel { kFileRead, kFileWrite, kFile, kPort };

struct ErrnoRow {
  Failure code;
  Channel channel;
  int err;  // 0: every errno no other row of the channel names
};

#define TAGGER_FAILURE_ERRNO(name, channel, err) {Failure::name, Channel::channel, err},
constexpr ErrnoRow kErrnoRows[] = {
    TAGGER_FAILURES(TAGGER_FAILURE_IGNORE, TAGGER_FAILURE_ERRNO, TAGGER_FAILURE_IGNORE)};
#undef TAGGER_FAILURE_ERRNO

// `channel` is kFileRead, kFileWrite or kPort; a kFile row is for both of the first two.
Failure FromErrno(Channel channel, int err) {
  Failure otherwise = Failure::kNone;
  for (const ErrnoRow& row : kErrnoRows) {
    if (row.channel != channel && (row.channel != Channel::kFile || channel == Channel::kPort))
      continue;
    if (row.err == err && err != 0) return row.code;
    if (row.err == 0) otherwise = row.code;
  }
  return otherwise;
}

}  // namespace

Failure FileErrorCode(int err, bool writing) {
  return FromErrno(writing ? Channel::kFileWrite : Channel::kFileRead, err);
}

Failure PortErrorCode(int err) { return FromErrno(Channel::kPort, err); }

std::string_view CommandLineReason(Failure f) {
#define TAGGER_FAILURE_REASON(name, number, ending, release, gone, once, reason) \
  if (f == Failure::name) return reason;
  TAGGER_FAILURES(TAGGER_FAILURE_REASON, TAGGER_FAILURE_IGNORE, TAGGER_FAILURE_IGNORE)
#undef TAGGER_FAILURE_REASON
  return "";
}

}  // namespace tagger
