// SPDX-License-Identifier: MIT
// The label program's own rule for a batch run's output: while it holds,
// printed lines gather and go out in large writes. The printer's status is
// still asked label by label (by the printer port, before a label's first line),
// and a line that fails when it is written is reported in the context it was
// printed in and retried or skipped alone. Holding is off for a sink that must meet
// each line as it is printed (PrinterSink::TakesHeldLines).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "printer/label_stock.hpp"

namespace tagger {

class HeldOutput {
 public:
  // Where held bytes go: the printer port.
  class Outlet {
   public:
    virtual ~Outlet() = default;
    // 0 when the device is open, or opens now; else the failure code.
    virtual int Ready() = 0;
    // Sends bytes[*sent..] without asking the printer's status (it was asked
    // label by label); advances *sent as bytes go out. 0, or the failure code.
    virtual int Write(std::string_view bytes, std::size_t* sent) = 0;
    // A file or a FIFO, which takes large writes at once.
    virtual bool TakesLargeWrites() const = 0;
    // Runs after what a write sent is noted on the stock (a device that
    // dropped queued bytes meanwhile is accounted for then).
    // True when the device dropped what it had taken (the screen was told).
    virtual bool Settled() { return false; }
    // The last write had to wait for the device.
    virtual bool WriteWaited() const { return false; }
  };

  HeldOutput(Outlet& outlet, LabelStock& stock);

  // Starts holding.
  void Hold();
  // Ends holding, dropping whatever is still held (a run that was abandoned).
  void Stop();
  // A label is complete (it is closed on the stock): what is held goes out
  // when there is enough of it (at once for a real printer, and for any
  // device the last write had to wait for, so it never runs far behind the
  // screen: its count moves and F2 and F3 apply label by label).
  void EndOfLabel();
  // Sends whatever is held.
  void Flush();
  // Bytes held and not sent yet. A batch run shows a label's number only when
  // nothing is held, so the screen never counts a label as printed before its
  // bytes left the program.
  std::size_t HeldBytes() const { return held_.size() - sent_; }
  // Runs before a failure of a held line is reported, with the number of the
  // label the line belongs to, so the screen names the label that failed.
  void BeforeFailure(std::function<void(long number)> hook) { before_failure_ = std::move(hook); }
  // Said by the sink while it answers for a held line: the batch run that line
  // belongs to is stopped, so the label in progress is finished and nothing of
  // a later label goes out.
  void EndRunAfterLabel() { end_run_ = true; }

  // For the port channel: whether lines are held now, and a printed line (CR
  // LF added) held for the open label, reported to `sink` if it fails.
  bool holding() const { return holding_; }
  void Keep(std::string_view bytes, FailureSink& sink) {
    held_.append(bytes).append("\r\n");
    lines_.push_back({held_.size(), &sink, stock_.CurrentLabel(), stock_.CurrentNumber()});
  }
  void Keep(std::span<const std::string> lines, FailureSink& sink) {
    const long label = stock_.CurrentLabel(), number = stock_.CurrentNumber();
    for (const std::string& line : lines) {
      held_.append(line).append("\r\n");
      lines_.push_back({held_.size(), &sink, label, number});
    }
  }

 private:
  struct HeldLine {
    std::size_t end;    // offset just past the line in held_
    FailureSink* sink;  // in force when the line was printed
    long label;         // which label it belongs to
    long number;        // and the number that label was begun with
  };
  // Where held line `line` starts in held_.
  std::size_t LineStart(std::size_t line) const { return line > 0 ? lines_[line - 1].end : 0; }
  // The place of held line `line` from offset `from` on (AppendPlace), which
  // completes an ESC sent just before `from` within the line.
  void AppendPlaceOf(std::string& out, std::size_t line, std::size_t from) const;
  // Held lines not sent are dropped; what of them belongs to a label that has
  // started is owed.
  void Drop();
  // Notes on the stock the held bytes from `from` to sent_, which went out.
  void RecordSent(std::size_t from);

  Outlet& outlet_;
  LabelStock& stock_;
  std::string held_;
  std::vector<HeldLine> lines_;
  std::size_t sent_ = 0;
  std::function<void(long)> before_failure_;
  bool holding_ = false;
  bool flushing_ = false;
  bool end_run_ = false;  // EndRunAfterLabel while the sink answered
  bool paced_ = false;    // the device made the last write wait: label by label
};

}  // namespace tagger
