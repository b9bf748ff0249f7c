/*
 * Turns DOS-style port names into Linux device paths and writes bytes to the device behind them. A
 * PortTable picks the path, PortDevice opens it and sorts it into a kind, and that kind decides
 * whether printer status is asked and how a stalled write waits. System errors leave as the
 * numeric codes of failure.hpp, with 0 for success. Open has to succeed before Write, which keeps
 * its progress in the caller's counter.
 */
#include "platform/ports.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/failure.hpp"

namespace tagger {

// The order of the paths matters: Resolve takes the first that exists, so a USB device wins over
// the built-in port.
PortTable PortTable::Linux() {
  PortTable t;
  t.devices = {
      {"LPT1:", {"/dev/usb/lp0", "/dev/lp0"}},
      {"LPT2:", {"/dev/usb/lp1", "/dev/lp1"}},
      {"COM1:", {"/dev/ttyUSB0", "/dev/ttyS0"}},
      {"COM2:", {"/dev/ttyUSB1", "/dev/ttyS1"}},
  };
  t.is_console = IsSystemConsole;
  return t;
}

PortTable PortTable::AllTo(const std::string& path) {
  PortTable t;
  for (const char* name : {"LPT1:", "LPT2:", "COM1:", "COM2:"}) t.devices[name] = {path};
  t.is_console = [](const std::string&) { return false; };
  return t;
}

// The colon is optional: "LPT1" is looked up as "LPT1:". If no candidate exists the last one is
// returned, here "/dev/lp0", so that opening it yields the real error; an unknown port gives an
// empty path, which Open refuses.
std::string PortTable::Resolve(std::string_view port) const {
  std::string name(port);
  if (!name.empty() && name.back() != ':') name += ':';
  auto it = devices.find(name);
  if (it == devices.end() || it->second.empty()) return "";
  for (const auto& path : it->second) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
  }
  return it->second.back();
}

bool IsSystemConsole(const std::string& path) {
  std::ifstream active("/sys/class/tty/console/active");
  std::string base = path.substr(path.rfind('/') + 1);
  std::string name;
  while (active >> name)
    if (name == base) return true;
  // Without the list, be safe with the machine's own serial console.
  return !active.is_open() && base == "ttyS0";
}

int PortErrorCode(int err) {
  switch (err) {
    case ENOENT: case ENXIO: case ENODEV: case EACCES: case EPERM: case EBUSY: case EPIPE:
    case ENOTTY: case EISDIR:
      return code::kDeviceUnavailable;
    case EAGAIN:
      return code::kDeviceTimeout;
    case ENOSPC:
      return code::kOutOfPaper;
    case EIO:
      return code::kDeviceFault;
    default:
      return code::kDeviceUnavailable;
  }
}

int PortDevice::Open(const std::string& path, const PortTable& table) {
  Close();
  if (path.empty()) return code::kDeviceUnavailable;
  if (table.is_console && table.is_console(path)) return code::kDeviceUnavailable;
  int fd;
  do {
    // Non-blocking, so a full device answers EAGAIN and Write can apply its own time limit;
    // O_NOCTTY keeps a serial line from becoming the controlling terminal.
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PortErrorCode(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved first, as close may overwrite errno.
    int err = errno;
    ::close(fd);
    return PortErrorCode(err);
  }
  fd_ = fd;
  kind_ = Kind::kFile;
  if (S_ISFIFO(st.st_mode)) {
    kind_ = Kind::kFifo;
  } else if (S_ISCHR(st.st_mode)) {
    // The driver's major number tells the printer kinds apart; a character device that matches
    // nothing here stays kFile.
    unsigned maj = major(st.st_rdev);
    if (maj == 6) kind_ = Kind::kParallel;
    else if (maj == 180) kind_ = Kind::kUsbPrinter;
    else if (::isatty(fd)) kind_ = Kind::kSerial;
  }
  if (kind_ == Kind::kSerial) {
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::cfsetispeed(&tio, B9600);
      ::cfsetospeed(&tio, B9600);
      tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
      // Eight data bits, no parity, one stop bit, with RTS/CTS flow control; CLOCAL ignores the
      // modem's carrier line.
      tio.c_cflag |= CS8 | CLOCAL | CREAD | CRTSCTS;
      ::tcsetattr(fd, TCSANOW, &tio);
    }
  }
  return 0;
}

// Printer status of the lp and usblp drivers: paper out, off-line, error.
int PortDevice::StatusCode() const {
  if (kind_ != Kind::kParallel && kind_ != Kind::kUsbPrinter) return 0;
  int status = 0;
  if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return 0;
  if (status & LP_POUTPA) return code::kOutOfPaper;
  // This bit and the next are set while all is well, so their absence is the fault.
  if (!(status & LP_PSELECD)) return code::kDeviceFault;
  if (!(status & LP_PERRORP)) return code::kDeviceFault;
  return 0;
}

// Starts at *sent and advances it with each partial write, so after a failure the same call
// resumes without repeating bytes.
int PortDevice::Write(std::string_view bytes, std::size_t* sent, Millis stall_timeout) {
  if (fd_ < 0) return code::kBadFileNumber;
  if (int status = StatusCode()) return status;
  auto last_progress = std::chrono::steady_clock::now();
  while (*sent < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + *sent, bytes.size() - *sent);
    if (n > 0) {
      *sent += static_cast<std::size_t>(n);
      // The limit counts from the last accepted byte, so a slow but moving device can take longer
      // in total.
      last_progress = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      int err = errno;
      int c = PortErrorCode(err);
      if (c == code::kDeviceUnavailable || (err == EIO && kind_ != Kind::kParallel)) {
        // Unplugged or hung up: the next write reopens the device.
        Discard();
        Close();
        return code::kDeviceUnavailable;
      }
      // A parallel port stays open on EIO, so its status can name the cause, such as paper out.
      if (err == EIO) {
        if (int status = StatusCode()) return status;
      }
      return c;
    }
    // Stalled: wait for room, up to the stall limit without progress.
    auto waited = std::chrono::steady_clock::now() - last_progress;
    auto left = std::chrono::duration_cast<Millis>(stall_timeout - waited);
    if (left.count() <= 0) {
      if (int status = StatusCode()) return status;
      return code::kDeviceTimeout;
    }
    if (kind_ == Kind::kParallel || kind_ == Kind::kUsbPrinter) {
      // These drivers do not poll: retry after a short sleep.
      std::this_thread::sleep_for(std::min(left, Millis(20)));
    } else {
      pollfd p{fd_, POLLOUT, 0};
      // A timeout or an interrupted poll just leads to another write, after which the time left is
      // worked out afresh.
      int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r > 0 && (p.revents & (POLLERR | POLLHUP))) {
        Close();
        return code::kDeviceUnavailable;
      }
    }
  }
  return 0;
}

void PortDevice::Discard() {
  // Needs the open descriptor, so it goes before Close, which could otherwise wait for queued
  // serial output to drain.
  if (fd_ >= 0 && kind_ == Kind::kSerial) ::tcflush(fd_, TCOFLUSH);
}

void PortDevice::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Makes a second Close harmless and lets Write see that nothing is open.
    fd_ = -1;
  }
}

}  // namespace tagger
