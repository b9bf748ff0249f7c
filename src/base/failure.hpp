// SPDX-License-Identifier: MIT
// How the printer and the record files report a failed operation: each hands a
// numeric code, and how often the operation has been retried already, to a sink
// that the program connects to the error handler. The sink answers; leaving altogether (ending the
// program, abandoning a batch) is the sink's own business, done by throwing.
#pragma once

namespace tagger {

enum class Resolution { kRetry, kContinue };

class FailureSink {
 public:
  virtual ~FailureSink() = default;
  virtual Resolution Fail(int code) = 0;
  // `retries`: how often the failing operation was retried before (0 on its
  // first failure).
  virtual Resolution Fail(int code, int retries) {
    (void)retries;
    return Fail(code);
  }
  // The sink that answers for an operation asked for now. Output held back and
  // written later is reported to the sink that was in force when its line was
  // printed, not to whatever is in force when the write happens.
  virtual FailureSink& InForce() { return *this; }
};

// Failure codes.
namespace code {
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kInternal = 51;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMedia = 72;
// Another copy of the program runs in the same directory: its session files
// are not deleted.
constexpr int kFilesInUse = 75;
}  // namespace code

}  // namespace tagger
