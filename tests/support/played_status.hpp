// SPDX-License-Identifier: MIT
// A printer whose status word is played by the test: a file or FIFO that
// answers LPGETSTATUS as the test says, so a paper-out or off-line printer can
// be played on them. Installed on a port table, it is the sink of every path.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/failure.hpp"
#include "printer/ports.hpp"
#include "printer/sink.hpp"

namespace tagger::testing {

// The status word (LP_* bits) the printer shows now; none for no word.
using StatusWord = std::function<std::optional<int>()>;

// A device that asks the played word before every write, and again when the
// write stalls, as a real printer at fault takes no byte and says why. Lines
// are not held back: each meets the word in force when it is printed.
class PlayedStatusDevice final : public PrinterSink {
 public:
  explicit PlayedStatusDevice(StatusWord status) : status_(std::move(status)) {
    // The screen is brought up to date before the device waits, as for any sink.
    device_.BeforeWaiting([this] { BeforeWaitingNow(); });
  }

  int Open(const PortTarget& target, const PortTable& table) override {
    return device_.Open(target, table);
  }
  int Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
            bool check_status = true) override {
    (void)check_status;
    if (device_.IsOpen())
      if (int c = StatusCode(table)) return c;
    const int c = device_.Write(bytes, sent, table, false);
    if (c == code::kDeviceTimeout)
      if (int status = StatusCode(table)) return status;
    return c;
  }
  std::size_t WriteNow(std::string_view bytes) override { return device_.WriteNow(bytes); }
  int StatusCode(const PortTable& table) override {
    (void)table;
    const std::optional<int> word = status_();
    return word ? PrinterStatusCode(*word) : 0;
  }
  void Close() override { device_.Close(); }
  void Park() override { device_.Park(); }
  bool ParkedOn(const PortTarget& target) const override { return device_.ParkedOn(target); }
  bool IsOpen() const override { return device_.IsOpen(); }
  bool Serves(const PortTarget& target) const override { return device_.Serves(target); }
  Dropped TakeDropped() override { return device_.TakeDropped(); }
  bool HasDropped() const override { return device_.HasDropped(); }
  bool MayDrop() const override { return device_.MayDrop(); }
  bool TakesLargeWrites() const override { return device_.TakesLargeWrites(); }
  bool LastWriteWaited() const override { return device_.LastWriteWaited(); }
  bool TakesHeldLines() const override { return false; }

 private:
  StatusWord status_;
  PortDevice device_;
};

// Every path of `table` leads to a printer showing `status`; a queue stays a
// queue.
inline void PlayStatus(PortTable& table, StatusWord status) {
  table.sink_for = [status = std::move(status)](const PortTarget& target) {
    return target.IsQueue() ? SinkFor(target)
                            : std::unique_ptr<PrinterSink>(new PlayedStatusDevice(status));
  };
}

}  // namespace tagger::testing
