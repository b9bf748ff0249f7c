// How the platform reports a failed operation: it hands a numeric code to a sink
// that main connects to the error handler. The sink answers retry or continue;
// leaving altogether (ending the program, abandoning a batch) is the sink's own
// business, done by throwing.
#pragma once

namespace tagger {

enum class Resolution { kRetry, kContinue };

class FailureSink {
 public:
  virtual ~FailureSink() = default;
  virtual Resolution Fail(int code) = 0;
  // What the sink needs to know later about where an operation was asked for.
  // Output held back and written later is reported in the context of the line
  // that failed, not of whatever runs when the write happens.
  virtual int Context() const { return 0; }
  virtual Resolution FailIn(int context, int code) {
    (void)context;
    return Fail(code);
  }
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
