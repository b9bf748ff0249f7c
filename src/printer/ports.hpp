// SPDX-License-Identifier: MIT
// The printer ports: which Linux device each of LPT1, LPT2, COM1 and COM2 leads
// to, and a device opened for writing raw bytes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "printer/page_stock.hpp"
#include "printer/port.hpp"
#include "printer/sink.hpp"

namespace tagger {

struct PortTable {
  // Candidate device paths for each port: the first that exists is used, else
  // the last.
  std::map<Port, std::vector<std::string>> devices;
  // True for a device that is the system console; such a device is never opened.
  std::function<bool(const std::string& path)> is_console;
  // A write that makes no progress for this long is a time-out.
  Millis stall_timeout{10000};
  // Makes the sink of a target the table leads to (SinkFor when unset); asked
  // only when a port opens on another kind of sink. A test plays a printer of
  // its own here.
  std::function<std::unique_ptr<PrinterSink>(const PortTarget&)> sink_for;
  // A pseudo-terminal stands for a serial line whose driver keeps a queue of
  // its own, flushed on leaving a stalled printer (tests; the program closes
  // a pseudo-terminal without dropping anything).
  bool pty_is_line = false;
  // The label sizes, by the lines a label takes, as a queue that gets pages
  // draws them (the program's size table; the first is taken for any other).
  std::vector<LabelPage> label_pages;

  // The fixed table of the program (see README).
  static PortTable Linux();
  // One file or FIFO for every port (tests).
  static PortTable AllTo(const std::string& path);

  // Where a port leads: the first of its candidates that exists (a queue is
  // taken as it is), else the last; no device ("") when the table has none.
  PortTarget Resolve(Port port) const;
};

// True when the named tty device is listed as the active system console.
bool IsSystemConsole(const std::string& path);
// True when the path is this program's own terminal (the device of its standard
// input, output or error), /dev/tty or /dev/console. Such a device is never
// opened as a printer, whatever the table says.
bool IsOwnTerminal(const std::string& path);

// An open output device or file, the sink of a port the table leads to a path.
class PortDevice final : public PrinterSink {
 public:
  PortDevice() = default;
  PortDevice(const PortDevice&) = delete;
  PortDevice& operator=(const PortDevice&) = delete;
  ~PortDevice() override { Close(); }

  // Opens without waiting for a reader or a carrier, for appending; any failure
  // is an unavailable device. The program's own terminal is never opened.
  int Open(const PortTarget& target, const PortTable& table) override;
  // A device that went away (unplugged, hung up, reader gone) is closed, so
  // the next write opens it again.
  int Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
            bool check_status = true) override;
  std::size_t WriteNow(std::string_view bytes) override;
  int StatusCode(const PortTable& table) override;
  // Closes; after a failed write, unsent serial output is dropped first (a close
  // could otherwise wait on a stalled line for half a minute), and how much
  // was dropped is learnt first (TakeDropped). A pseudo-terminal is closed
  // without dropping anything: its close does not wait.
  void Close() override;
  // Leaves the channel: a serial device whose write failed stays open, with
  // what it queued, in case the same device is opened again (Open then takes
  // it up as it is); anything else is closed.
  void Park() override;
  bool IsOpen() const override { return fd_ >= 0 && !parked_; }
  bool Serves(const PortTarget& target) const override { return !target.IsQueue(); }
  bool TakesLargeWrites() const override { return kind_ == Kind::kFile || kind_ == Kind::kFifo; }
  bool LastWriteWaited() const override { return waited_; }
  // Parked on this device: opening it takes it up as it stands.
  bool ParkedOn(const PortTarget& target) const override {
    return parked_ && !target.IsQueue() && target.name == path_;
  }

  // What the device dropped: a count, or not known (the driver does not say).
  Dropped TakeDropped() override { return std::exchange(dropped_, {}); }
  bool HasDropped() const override { return static_cast<bool>(dropped_); }
  // A serial line or a FIFO can drop bytes it has taken.
  bool MayDrop() const override { return kind_ == Kind::kSerial || kind_ == Kind::kFifo; }

  enum class Kind { kFile, kFifo, kParallel, kUsbPrinter, kSerial };
  Kind kind() const { return kind_; }

 private:
  int Gone();

  // Learns how much of what the device took is still queued in the kernel;
  // those bytes are lost when the device closes.
  void LearnQueued();

  // A ready printer's status holds this long while no write fails.
  static constexpr Millis kStatusAge{250};

  int fd_ = -1;
  Kind kind_ = Kind::kFile;
  bool status_asked_ = false;  // ready when last asked, at asked_at_
  std::chrono::steady_clock::time_point asked_at_;
  bool failed_ = false;
  bool pty_ = false;     // a pseudo-terminal standing in for a serial line
  bool parked_ = false;  // kept open after the channel was closed (Park)
  bool waited_ = false;  // the last write waited for room
  std::string path_;
  Dropped dropped_;
};

// The LP_* status word of a printer to a failure code, 0 when it is ready.
int PrinterStatusCode(int status);

}  // namespace tagger
