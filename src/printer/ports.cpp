// SPDX-License-Identifier: MIT
// The port table (which device each port leads to) and a port's device
// opened for raw bytes, with its status asked and turned into a failure.
#include "printer/ports.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "base/error_codes.hpp"
#include "base/failure.hpp"
#include "base/sys_calls.hpp"
#include "printer/port_map.hpp"

namespace tagger {

PortTable PortTable::Linux() {
  PortTable t;
  t.devices = {
      {Port::kLpt1, {"/dev/usb/lp0", "/dev/lp0"}},
      {Port::kLpt2, {"/dev/usb/lp1", "/dev/lp1"}},
      {Port::kCom1, {"/dev/ttyUSB0", "/dev/ttyS0"}},
      {Port::kCom2, {"/dev/ttyUSB1", "/dev/ttyS1"}},
  };
  t.is_console = IsSystemConsole;
  return t;
}

PortTable PortTable::AllTo(const std::string& path) {
  PortTable t;
  for (Port port : kPorts) t.devices[port] = {path};
  t.is_console = [](const std::string&) { return false; };
  return t;
}

PortTarget PortTable::Resolve(Port port) const {
  auto it = devices.find(port);
  if (it == devices.end() || it->second.empty()) return {};
  for (const auto& text : it->second) {
    PortTarget target = PortTarget::Parse(text);
    struct stat st;
    if (target.IsQueue() || ::stat(target.name.c_str(), &st) == 0) return target;
  }
  return PortTarget::Parse(it->second.back());
}

bool IsSystemConsole(const std::string& path) {
  // Compare the device itself, so a link to the console is caught too.
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  std::string base = (ec ? std::filesystem::path(path) : real).filename().string();
  std::ifstream active("/sys/class/tty/console/active");
  std::string name;
  while (active >> name)
    if (name == base) return true;
  // Without the list, be safe with the machine's own serial console.
  return !active.is_open() && base == "ttyS0";
}

Failure PrinterStatusCode(int status) {
  if (status & LP_POUTPA) return code::kOutOfPaper;
  if (!(status & LP_PSELECD)) return code::kDeviceFault;  // off-line
  if (!(status & LP_PERRORP)) return code::kDeviceFault;  // error line active
  return Failure::kNone;
}

bool IsOwnTerminal(const std::string& path) {
  struct stat dev;
  if (::stat(path.c_str(), &dev) != 0 || !S_ISCHR(dev.st_mode)) return false;
  // /dev/tty and /dev/console.
  if (major(dev.st_rdev) == 5 && minor(dev.st_rdev) <= 1) return true;
  for (int fd : {0, 1, 2}) {
    struct stat own;
    if (::isatty(fd) && ::fstat(fd, &own) == 0 && own.st_rdev == dev.st_rdev) return true;
  }
  return false;
}

Failure PortDevice::Open(const PortTarget& target, const PortTable& table) {
  if (ParkedOn(target)) {
    // The same device again: what it still queues goes out when it can.
    parked_ = false;
    return Failure::kNone;
  }
  Close();
  if (target.IsQueue() || target.name.empty()) return code::kDeviceUnavailable;
  const std::string& path = target.name;
  if (table.is_console && table.is_console(path)) return code::kDeviceUnavailable;
  // Printer bytes sent to the screen would scramble it, and serial settings
  // would take the keyboard away.
  if (IsOwnTerminal(path)) return code::kDeviceUnavailable;
  int fd;
  do {
    // Appending: a plain file standing in for the printer keeps what it got
    // before every reopen (drivers and FIFOs ignore the flag).
    fd = sys::Current().Open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                             0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return code::kDeviceUnavailable;
  struct stat st;
  if (sys::Current().Fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return code::kDeviceUnavailable;
  }
  fd_ = fd;
  failed_ = false;
  status_asked_ = false;
  path_ = path;
  pty_ = false;
  kind_ = Kind::kFile;
  if (S_ISFIFO(st.st_mode)) {
    kind_ = Kind::kFifo;
    pipe_size_ = ::fcntl(fd, F_GETPIPE_SZ);
  } else if (S_ISCHR(st.st_mode)) {
    unsigned maj = major(st.st_rdev);
    if (maj == 6)
      kind_ = Kind::kParallel;
    else if (maj == 180)
      kind_ = Kind::kUsbPrinter;
    else if (::isatty(fd))
      kind_ = Kind::kSerial;
    // Pseudo-terminal slaves: the Unix 98 majors 136 to 143, and the old 3.
    pty_ = ((maj >= 136 && maj <= 143) || maj == 3) && !table.pty_is_line;
  }
  if (kind_ == Kind::kSerial) {
    // Raw bytes at 9600 baud, 8N1, no modem control, RTS/CTS handshake.
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::cfsetispeed(&tio, B9600);
      ::cfsetospeed(&tio, B9600);
      tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
      tio.c_cflag |= CS8 | CLOCAL | CREAD | CRTSCTS;
      ::tcsetattr(fd, TCSANOW, &tio);
    }
  }
  return Failure::kNone;
}

Failure PortDevice::StatusCode(const PortTable& table) {
  (void)table;  // a device asks its driver
  if (kind_ != Kind::kParallel && kind_ != Kind::kUsbPrinter) return Failure::kNone;
  // Asking is a control transfer (usblp) or claims the port (lp): a printer
  // that was ready and has not failed a write since is not asked again for a
  // while.
  sys::Calls& calls = sys::Current();
  const auto now = calls.Now();
  if (status_asked_ && !failed_ && now - asked_at_ < kStatusAge) return Failure::kNone;
  int status = 0;
  if (calls.IoctlCount(fd_, LPGETSTATUS, &status) != 0) return Failure::kNone;
  const Failure c = PrinterStatusCode(status);
  status_asked_ = c == Failure::kNone;
  asked_at_ = now;
  return c;
}

namespace {
// How often a write waiting on a full FIFO looks at what the FIFO holds.
constexpr Millis kFifoLook{100};
}  // namespace

// The device went away: close it, so the next write opens it again. What it
// still held is lost.
Failure PortDevice::Gone() {
  failed_ = true;
  // (A serial line learns its queue as it closes; a pseudo-terminal's other
  // end took its bytes with it.)
  if (kind_ == Kind::kFifo || pty_) LearnQueued();
  Close();
  return code::kDeviceUnavailable;
}

Failure PortDevice::Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                          bool check_status) {
  if (fd_ < 0) return code::kBadFileNumber;
  if (Failure status = check_status ? StatusCode(table) : Failure::kNone;
      status != Failure::kNone) {
    failed_ = true;
    return status;
  }
  sys::Calls& calls = sys::Current();
  auto last_progress = calls.Now();
  bool& waited = waited_;
  waited = false;
  int fifo_held = std::numeric_limits<int>::max();  // what a FIFO held when last looked at
  while (*sent < bytes.size()) {
    ssize_t n = calls.Write(fd_, bytes.data() + *sent, bytes.size() - *sent);
    if (n > 0) {
      *sent += static_cast<std::size_t>(n);
      last_progress = calls.Now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      int err = errno;
      Failure c = PortErrorCode(err);
      // Unplugged (usblp), hung up (tty), reader gone (FIFO).
      if (c == code::kDeviceUnavailable || (err == EIO && kind_ != Kind::kParallel)) return Gone();
      failed_ = true;
      if (err == EIO) {
        // The parallel driver says EIO for every printer trouble; the status says which.
        if (Failure status = StatusCode(table); status != Failure::kNone) return status;
      }
      return c;
    }
    // No room: wait for it, up to the stall limit without progress.
    auto left =
        std::chrono::duration_cast<Millis>(table.stall_timeout - (calls.Now() - last_progress));
    if (left.count() <= 0) {
      failed_ = true;
      if (Failure status = StatusCode(table); status != Failure::kNone) return status;
      return code::kDeviceTimeout;
    }
    if (!waited) BeforeWaitingNow();
    waited = true;
    if (kind_ == Kind::kParallel || kind_ == Kind::kUsbPrinter) {
      // These drivers do not poll: try again after a short sleep.
      std::this_thread::sleep_for(std::min(left, Millis(20)));
    } else if (kind_ == Kind::kFifo) {
      // A pipe frees room a page at a time: a reader taking a few hundred
      // bytes a second leaves none for many seconds. What it holds falling
      // is progress, so the wait looks at that now and then.
      pollfd p{fd_, POLLOUT, 0};
      int r = calls.Poll(&p, 1, static_cast<int>(std::min(left, kFifoLook).count()) + 1);
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return Gone();
      int queued = 0;
      if (r == 0 && calls.IoctlCount(fd_, FIONREAD, &queued) == 0) {
        if (queued < fifo_held) last_progress = calls.Now();
        fifo_held = queued;
      }
    } else {
      pollfd p{fd_, POLLOUT, 0};
      int r = calls.Poll(&p, 1, static_cast<int>(left.count()) + 1);
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return Gone();
    }
  }
  failed_ = false;
  return Failure::kNone;
}

std::size_t PortDevice::WriteNow(std::string_view bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t n = sys::Current().Write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0)
      sent += static_cast<std::size_t>(n);
    else if (!(n < 0 && errno == EINTR))
      break;
  }
  return sent;
}

std::size_t PortDevice::RoomNow() {
  if (kind_ != Kind::kFifo) return PrinterSink::RoomNow();
  int queued = 0;
  if (fd_ < 0 || pipe_size_ <= 0 || sys::Current().IoctlCount(fd_, FIONREAD, &queued) != 0 ||
      queued < 0 || queued >= pipe_size_)
    return 0;
  return static_cast<std::size_t>(pipe_size_ - queued);
}

void PortDevice::LearnQueued() {
  if (fd_ < 0 || !MayDrop()) return;
  // A FIFO says what its reader has not read; a serial driver what it has not
  // sent. A pseudo-terminal says 0 whatever its other end holds.
  int queued = 0;
  const unsigned long ask = kind_ == Kind::kFifo ? FIONREAD : TIOCOUTQ;
  if (!pty_ && sys::Current().IoctlCount(fd_, ask, &queued) == 0 && queued >= 0)
    dropped_.bytes += static_cast<std::size_t>(queued);
  else
    dropped_.unknown = true;
}

void PortDevice::Park() {
  if (fd_ >= 0 && failed_ && kind_ == Kind::kSerial) {
    parked_ = true;
    return;
  }
  Close();
}

void PortDevice::Close() {
  if (fd_ < 0) return;
  // A pseudo-terminal's close does not wait for its reader; nothing is dropped.
  if (failed_ && kind_ == Kind::kSerial && !pty_) {
    LearnQueued();
    ::tcflush(fd_, TCOFLUSH);
  }
  ::close(fd_);
  fd_ = -1;
  failed_ = false;
  parked_ = false;
}

}  // namespace tagger
