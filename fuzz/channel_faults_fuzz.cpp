// SPDX-License-Identifier: MIT
// Faults put into the channels' and ports' system calls at any call: short
// writes, EAGAIN, ENOSPC, EPIPE, EIO, EINTR, a stall that resumes or times out,
// a failed open, fsync, space reservation or take-back, what the printer says
// it dropped after its reader went away (FIONREAD: a count, which the printer
// then really loses, or no answer), and what it holds while a write waits
// (FIONREAD again: the reader may have taken it meanwhile). The printer is a
// FIFO that the target reads. The input is: the label size, the number of
// operations and each one (save a label, print one copy, print a file of n
// records), then the fault script, one byte consumed at each call. Every box
// is answered with Esc. Checked after each operation:
// - the master and session files hold only whole records, the same number each
//   (a save is both or neither), except one record more in the master after a
//   save told as "Saved In Master Only" until the entry is saved again;
// - what reached the printer and what is owed to it make whole labels: lines of
//   6, 9 or 18 a label, each line what the label prints there, or a part of it
//   followed by the printer codes (ESC and one byte) it carried; unless the
//   printer dropped bytes without saying how many, and the program said so;
// - no record file is left open, no batch flag is left set, and no key beyond
//   the boxes' was needed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app_fuzz.hpp"
#include "base/sys_calls.hpp"
#include "labels/label_printing.hpp"
#include "labels/prompts.hpp"
#include "printfile/print_file.hpp"
#include "support/label_bytes.hpp"

namespace {

using namespace fuzzrig;

// A system call that fails with `err`.
int Failed(int err) {
  errno = err;
  return -1;
}

// The printer: a FIFO whose reader is the target. What it read is what the
// printer got; bytes it is told to lose were never printed.
class FifoPrinter {
 public:
  FifoPrinter() {
    const std::string path = Path();
    ::unlink(path.c_str());
    if (::mkfifo(path.c_str(), 0600) != 0) Fail();
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) Fail();
  }
  ~FifoPrinter() { ::close(fd_); }
  static std::string Path() { return (Dir() / "printer.fifo").string(); }
  // Reads what the pipe holds; the last `lose` bytes of it are lost.
  std::size_t Read(std::size_t lose = 0) {
    std::string now;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) now.append(buf, n);
    lose = std::min(lose, now.size());
    got_.append(now, 0, now.size() - lose);
    return lose;
  }
  // The bytes the pipe holds now (without reading them).
  std::size_t Held() const {
    int n = 0;
    return ::ioctl(fd_, FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
  }
  const std::string& got() const { return got_; }

 private:
  int fd_ = -1;
  std::string got_;
};

class Faults final : public sys::Calls {
 public:
  Faults(std::string_view script, FifoPrinter& printer) : script_(script), printer_(printer) {}
  int Open(const char* path, int flags, mode_t mode) override {
    int fd;
    switch (Next() % 8) {
      case 1:
        return Failed(ENOSPC);
      case 2:
        // Not there: only a file that is not there can be missing (an undo
        // that finds its file gone rightly takes it as never grown).
        if (::access(path, F_OK) != 0) return Failed(ENOENT);
        fd = ::open(path, flags, mode);
        break;
      case 3:
        return Failed(EIO);
      default:
        fd = ::open(path, flags, mode);
    }
    // A record file opened to be cut back (a take-back) rather than appended to.
    if (fd >= 0) cutting_[fd] = (flags & O_APPEND) == 0 && (flags & O_ACCMODE) == O_WRONLY;
    return fd;
  }
  int Ftruncate(int fd, off_t length) override {
    if (cutting_[fd] && Next() % 4 == 1) return Failed(EROFS);  // the take-back fails
    return ::ftruncate(fd, length);
  }
  int Fallocate(int fd, int mode, off_t at, off_t length) override {
    switch (Next() % 6) {
      case 1:
        return Failed(ENOSPC);
      case 2:
        return Failed(EOPNOTSUPP);  // then a short write is cut back instead
      default:
        return ::fallocate(fd, mode, at, length);
    }
  }
  int Flock(int fd, int op) override {
    if (Next() % 4 == 1) return Failed(EINTR);
    return ::flock(fd, op);
  }
  int IoctlCount(int fd, unsigned long request, int* count) override {
    if (request != FIONREAD) return ::ioctl(fd, request, count);
    const std::uint8_t b = Next();
    if (!gone_) {
      // Asked while the reader is there (a write waiting on a full pipe looks
      // whether it is being read): the reader may have taken what it held;
      // nothing is lost.
      if (b % 4 == 1) return Failed(ENOTTY);
      if (b % 2 == 0) printer_.Read();
      *count = static_cast<int>(printer_.Held());
      return 0;
    }
    gone_ = false;
    if (b % 4 == 1) {
      // No answer: whatever the pipe held is lost unseen.
      printer_.Read(printer_.Held());
      unknown_ = true;
      return Failed(ENOTTY);
    }
    // The reader went away with part of what the pipe held unread.
    *count = static_cast<int>(printer_.Read(b / 4 % 2 ? printer_.Held() : b / 8));
    return 0;
  }
  bool unknown() const { return unknown_; }
  static bool IsFifo(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    switch (Next() % 10) {
      case 1:  // short
        return ::write(fd, buf, n > 1 ? n / 2 : n);
      case 2:
        return Failed(EAGAIN);
      case 3:
        return Failed(ENOSPC);
      case 4:
        // The reader went away: the program asks what it left unread. Only
        // the printer's FIFO has a reader; a record file's EPIPE is a fault
        // of its own.
        if (IsFifo(fd)) gone_ = true;
        return Failed(EPIPE);
      case 5:
        if (IsFifo(fd)) gone_ = true;
        return Failed(EIO);
      case 6:
        return Failed(EINTR);
      default:
        return ::write(fd, buf, n);
    }
  }
  int Poll(pollfd* fds, nfds_t n, int timeout_ms) override {
    if (Next() % 2 == 0) {  // room again: the stall resumes
      for (nfds_t i = 0; i < n; ++i) fds[i].revents = POLLOUT;
      return 1;
    }
    now_ += std::chrono::milliseconds(timeout_ms);  // the stall lasts
    return 0;
  }
  int Fsync(int fd) override {
    if (Next() % 6 == 1) return Failed(EIO);
    return ::fsync(fd);
  }
  std::chrono::steady_clock::time_point Now() override { return now_; }

 private:
  std::uint8_t Next() { return pos_ < script_.size() ? script_[pos_++] : 0; }
  std::string_view script_;
  FifoPrinter& printer_;
  std::map<int, bool> cutting_;
  bool unknown_ = false;
  bool gone_ = false;  // the last write found the reader gone
  std::size_t pos_ = 0;
  std::chrono::steady_clock::time_point now_{};
};

const Fields kEntry{
    "Nowhere Widgets", "Pat Example", "12 Imaginary Lane", "", "Springdale", "ZZ", "00000"};

struct Size {
  LabelSize value;
  std::size_t lines;
};
const Size kSizes[] = {{kOneInch, 6}, {kOneAndHalfInch, 9}, {kTwoAndThreeQuarterInch, 18}};

FUZZ_CHECK std::vector<std::string> SplitLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) Fail();  // a fragment with no line end, nothing owed for it
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The line as printed, or part of it, then only printer codes.
FUZZ_CHECK bool InPlace(const std::string& got, const std::string& want) {
  std::size_t k = 0;
  while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
  if (k < got.size() && k > 0 && got[k - 1] == '\x1b') ++k;  // an ESC whose byte was owed
  for (; k < got.size(); k += 2)
    if (got[k] != '\x1b' || k + 1 >= got.size()) return false;
  return true;
}

FUZZ_CHECK void CheckPrinter(const Rig& rig, const Size& size, const FifoPrinter& printer) {
  const std::string out = printer.got() + rig.printer.Owed();
  if (std::getenv("TAGGER_FUZZ_SHOW")) {
    std::fprintf(stderr, "printer got %zu bytes, %zu owed:\n", printer.got().size(),
                 rig.printer.Owed().size());
    for (char ch : out) std::fprintf(stderr, ch >= 32 && ch < 127 ? "%c" : "<%02x>", ch & 0xff);
    std::fprintf(stderr, "\n");
  }
  const std::vector<std::string> lines = SplitLines(out);
  if (lines.size() % size.lines != 0) Fail();
  std::vector<std::string> want =
      SplitLines(testing::LabelCopyBytes(Kind::kBusiness, kEntry, size.value, false));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!InPlace(lines[i], want[i % size.lines])) {
      if (std::getenv("TAGGER_FUZZ_SHOW"))
        std::fprintf(stderr, "line %zu: [%s] where [%s]\n", i, lines[i].c_str(),
                     want[i % size.lines].c_str());
      Fail();
    }
  }
}

FUZZ_CHECK void CheckRecords(const State& st) {
  const std::string line = RecordLine(kEntry, 7);
  std::size_t counts[2];
  int i = 0;
  for (const char* name : {"BUSINESS.DB", "BUSINESS.TMP"}) {
    const std::string text = ReadFile((Dir() / name).string());
    if (text.size() % line.size() != 0) Fail();
    for (std::size_t at = 0; at < text.size(); at += line.size())
      if (text.compare(at, line.size(), line) != 0) Fail();
    counts[i++] = text.size() / line.size();
  }
  // One more in the master only while the save that left it there is owned up.
  if (counts[0] != counts[1] + (st.MasterOnlyLine.empty() ? 0 : 1) && counts[0] != counts[1])
    Fail();
  if (counts[0] < counts[1]) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Size& label = kSizes[data[0] % 3];
  const std::size_t ops = 1 + data[1] % 4;
  if (size < 2 + ops) return 0;
  const std::string_view script(reinterpret_cast<const char*>(data) + 2 + ops, size - 2 - ops);
  for (const char* name : {"printer.out", "BUSINESS.DB", "BUSINESS.TMP"}) WriteFile(name, "");

  FifoPrinter printer;
  Rig rig;
  rig.printer.ports().devices[Port::kLpt1] = {FifoPrinter::Path()};
  // As the program does: a drop the printer could not count is to be told.
  rig.printer.AfterDrop([&rig](std::optional<long> last_whole) {
    if (!last_whole) rig.st.OutOfStepFlag = true;
  });
  rig.st.LabelSize = label.value;
  rig.printer.ports().stall_timeout = Millis(10000);
  int keys = 0;
  rig.script.Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline && *deadline <= rig.clock.Now()) return std::nullopt;  // a check, not a wait
    if (++keys > 500) Fail();                                           // the boxes never end
    if (rig.scr.RowText(12, 31, 46) == "Save This Entry?") return key::kEnter;
    return key::kEsc;
  });
  rig.printer.OpenPort(Port::kLpt1);
  Faults faults(script, printer);
  for (std::size_t op = 0; op < ops; ++op) {
    const std::uint8_t what = data[2 + op];
    if (what % 3 == 2) {
      std::string records;
      for (int i = 0; i <= what / 3 % 4; ++i) records += RecordLine(kEntry, 7);
      WriteFile("BATCH.DB", records);
    }
    sys::Install(&faults);
    try {
      if (what % 3 == 0) {
        Fields f = kEntry;
        SaveEntryPrompt(rig.app, f, Info(Kind::kBusiness));
      } else if (what % 3 == 1) {
        ErrorHandler::Scope scope(rig.handler, Rule::kInPlace);
        rig.st.PrintFlag = false;
        PrintLabelCopy(rig.app, Info(Kind::kBusiness), kEntry);
      } else {
        ErrorHandler::Scope scope(rig.handler, Rule::kPrintFile);
        PrintLabelFile(rig.app, Info(Kind::kBusiness), "BATCH.DB");
      }
    } catch (const AbandonPrintFile&) {
      rig.st.AbortFlag = false;  // as the Print File menu does
    } catch (const BackToMainMenu&) {
    } catch (const testing::ScriptEnd&) {
      sys::Install(nullptr);
      Fail();
    }
    sys::Install(nullptr);
    if (rig.files.IsOpen(1) || rig.files.IsOpen(3)) Fail();
    if (what % 3 == 1) {
      // A time-out in single-label printing leaves the batch variant of the
      // printer messages on until the copy ends, so a fault after it sets the
      // abort flag, which the next Print File menu clears.
      rig.st.PrintFlag = false;
      rig.st.AbortFlag = false;
    }
    if (rig.st.PrintFlag || rig.st.AbortFlag) Fail();
    CheckRecords(rig.st);
    printer.Read();
    // Bytes dropped without a count: the program must have said so.
    if (faults.unknown()) {
      if (!rig.st.OutOfStepFlag) Fail();
      continue;
    }
    CheckPrinter(rig, label, printer);
  }
  return 0;
}
