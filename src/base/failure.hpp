// SPDX-License-Identifier: MIT
// Failure codes and how each is met, as one list; and the sink through which the printer and
// the record files hand a failed operation's code, with its retry count, to the error handler.
#pragma once

#include <string_view>

namespace tagger {

// Every failure code, one row each, followed by its errno rows and its message rows. A layer
// expands the columns it needs: the code's numbers and the command-line reasons here, the
// errno rows in base/error_codes.cpp, the messages in the error handler.
//
// CODE(name, number, ending, release, gone, once, reason)
//   ending:  how its message ends: kRetry (the operation is retried), kContinue (skipped),
//            kEnd (the program ends)
//   release: what of the failing channel is closed before the wait: kNone, kRecordFile (the
//            record file a batch run reads), kAll (every file and the printer)
//   gone:    the printer is not there: a batch run ends at this label, and a DeviceOutLimit
//            counts its boxes
//   once:    a retry cannot help (nothing reopens a closed channel): a retry gives up at once
//   reason:  what tagger-import and tagger-export say of a file that failed so ("": its number)
// ERRNO(name, channel, err): a system call's errno on a channel means this code; err 0 is every
//   errno no other row of the channel names. Channels: kFileRead, kFileWrite, kFile (both of
//   them), kPort.
// MESSAGE(name, when, place, text, box, tidy, ends_batch): the first row of a code whose `when`
//   applies is shown: at `place`, its `text` (UTF-8) or the red `box`; `tidy` is what is put
//   right once it is answered; `ends_batch`: the batch run stops after the label in hand.
// clang-format off
#define TAGGER_FAILURES(CODE, ERRNO, MESSAGE) \
  CODE(kDeviceTimeout, 24, kContinue, kNone, true, false, "") \
  ERRNO(kDeviceTimeout, kPort, EAGAIN) \
  MESSAGE(kDeviceTimeout, kAlways, kDeviceOut, "", nullptr, kDeviceOut, false) \
  CODE(kDeviceFault, 25, kRetry, kNone, false, false, "") \
  ERRNO(kDeviceFault, kPort, EIO) \
  MESSAGE(kDeviceFault, kInBatch, kBatchLine, " Put Printer On-Line/Esc ", nullptr, kBatch, true) \
  MESSAGE(kDeviceFault, kAlways, kPrompt, "Device Fault:Put Printer On-Line/Press [Esc]", nullptr, kPrompt, false) \
  CODE(kOutOfPaper, 27, kRetry, kNone, false, false, "") \
  ERRNO(kOutOfPaper, kPort, ENOSPC) \
  MESSAGE(kOutOfPaper, kInBatch, kBatchLine, "   Out Of Labels / Esc   ", nullptr, kBatch, true) \
  MESSAGE(kOutOfPaper, kAlways, kPrompt, "Out Of Labels: Insert New Labels/Press [Esc]", nullptr, kPrompt, false) \
  CODE(kInternal, 51, kEnd, kNone, false, false, "") \
  MESSAGE(kInternal, kAlways, kPrompt, "Internal Error: Program Stop/Press [Esc]    ", nullptr, kProgramEnd, false) \
  CODE(kBadFileNumber, 52, kRetry, kRecordFile, false, true, "") \
  ERRNO(kBadFileNumber, kFile, EBADF) \
  MESSAGE(kBadFileNumber, kAlways, kRedBox, "", StopPlayingBox, kLowerAndStatus, false) \
  CODE(kFileNotFound, 53, kContinue, kNone, false, false, "not found, or not a regular file") \
  ERRNO(kFileNotFound, kFileRead, ENOENT) \
  MESSAGE(kFileNotFound, kReviewing, kRedBox, "", ReviewNotFoundBox, kReview, false) \
  MESSAGE(kFileNotFound, kAfterStop, kRedBox, "", NoTempFilesBox, kLowerAndStop, false) \
  MESSAGE(kFileNotFound, kAlways, kRedBox, "", FileNotFoundBox, kStatus, false) \
  CODE(kFileAlreadyOpen, 55, kRetry, kAll, false, false, "") \
  MESSAGE(kFileAlreadyOpen, kAlways, kRedBox, "", FileAlreadyOpenBox, kLowerAndStatus, false) \
  CODE(kDeviceIo, 57, kEnd, kNone, false, false, "a disk error") \
  MESSAGE(kDeviceIo, kAlways, kPrompt, "Device I/O:Program Stop/Press [Esc]         ", nullptr, kProgramEnd, false) \
  CODE(kDiskFull, 61, kRetry, kNone, false, false, "the disk is full") \
  ERRNO(kDiskFull, kFile, ENOSPC) \
  ERRNO(kDiskFull, kFile, EDQUOT) \
  ERRNO(kDiskFull, kFile, EFBIG) \
  MESSAGE(kDiskFull, kAlways, kPrompt, "Error: Disk Is Full/Press [Esc]             ", nullptr, kPrompt, false) \
  CODE(kDeviceUnavailable, 68, kContinue, kNone, true, false, "") \
  ERRNO(kDeviceUnavailable, kPort, 0) \
  MESSAGE(kDeviceUnavailable, kAlways, kDeviceOut, "", nullptr, kDeviceOut, false) \
  CODE(kPermissionDenied, 70, kRetry, kNone, false, false, "permission denied, or a read-only disk") \
  ERRNO(kPermissionDenied, kFile, EROFS) \
  ERRNO(kPermissionDenied, kFile, EACCES) \
  ERRNO(kPermissionDenied, kFile, EPERM) \
  MESSAGE(kPermissionDenied, kAlways, kPrompt, "Error: Disk Is Write Protected/Press [Esc]  ", nullptr, kPrompt, false) \
  CODE(kDiskNotReady, 71, kRetry, kNone, false, false, "the directory or its disk is gone") \
  ERRNO(kDiskNotReady, kFileWrite, ENOENT) \
  ERRNO(kDiskNotReady, kFile, ENOMEDIUM) \
  MESSAGE(kDiskNotReady, kAlways, kPrompt, "Error: Drive Door Open/No Disk/Press [Esc]  ", nullptr, kPrompt, false) \
  CODE(kDiskMedia, 72, kRetry, kNone, false, false, "a disk error") \
  ERRNO(kDiskMedia, kFile, EIO) \
  ERRNO(kDiskMedia, kFile, 0) \
  MESSAGE(kDiskMedia, kAlways, kPrompt, "Error: Cannot Write To Disk/Press [Esc]     ", nullptr, kPrompt, false) \
  /* Another copy of the program runs in the same directory: its session files are not */ \
  /* deleted. As "No Temp Files In Directory", the exit dialog goes on. */ \
  CODE(kFilesInUse, 75, kContinue, kNone, false, false, "") \
  MESSAGE(kFilesInUse, kAlways, kRedBox, "", TempFilesInUseBox, kLowerAndStop, false)
// clang-format on

#define TAGGER_FAILURE_IGNORE(...)
#define TAGGER_FAILURE_ENUMERATOR(name, number, ...) name = number,
// A failure code; kNone: the operation succeeded.
enum class Failure : int {
  kNone = 0,
  TAGGER_FAILURES(TAGGER_FAILURE_ENUMERATOR, TAGGER_FAILURE_IGNORE, TAGGER_FAILURE_IGNORE)
};
#undef TAGGER_FAILURE_ENUMERATOR

#define TAGGER_FAILURE_NAME(name, ...) Failure::name,
// Every code of the list, in its order.
inline constexpr Failure kAllFailures[] = {
    TAGGER_FAILURES(TAGGER_FAILURE_NAME, TAGGER_FAILURE_IGNORE, TAGGER_FAILURE_IGNORE)};
#undef TAGGER_FAILURE_NAME

// The codes by their bare names, as the printer and the record files return them.
namespace code {
using enum Failure;
}  // namespace code

// The code's number, as the user sees it.
constexpr int Number(Failure f) { return static_cast<int>(f); }

// The printer is not there (a time-out or an unavailable device).
constexpr bool PrinterGone(Failure f) {
#define TAGGER_FAILURE_GONE(name, number, ending, release, gone, ...) \
  if (f == Failure::name) return gone;
  TAGGER_FAILURES(TAGGER_FAILURE_GONE, TAGGER_FAILURE_IGNORE, TAGGER_FAILURE_IGNORE)
#undef TAGGER_FAILURE_GONE
  return false;
}

// What the list commands say of a file whose operation failed so.
std::string_view CommandLineReason(Failure f);

enum class Resolution { kRetry, kContinue };

class FailureSink {
 public:
  virtual ~FailureSink() = default;
  virtual Resolution Fail(Failure code) = 0;
  // `retries`: how often the failing operation was retried before (0 on its
  // first failure).
  virtual Resolution Fail(Failure code, int retries) {
    (void)retries;
    return Fail(code);
  }
  // The sink that answers for an operation asked for now. Output held back and
  // written later is reported to the sink that was in force when its line was
  // printed, not to whatever is in force when the write happens.
  virtual FailureSink& InForce() { return *this; }
};

}  // namespace tagger
