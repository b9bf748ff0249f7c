// SPDX-License-Identifier: MIT
// The label program's own rule about its stock: labels sit on continuous stock
// without form feeds, so every label that starts on the printer must take
// exactly its lines, whatever is skipped, cut short or abandoned:
// - a line that is skipped, or cut short, still takes its place: its line end
//   (and the printer modes it would have set, ESC and the byte after it) is
//   owed;
// - a label left before its last line (a run abandoned, a print given up) owes
//   the rest as blank lines, the last carrying the control bytes that end the
//   label's modes (ESC DC2 for the wide layout);
// - a label no byte of which went out owes nothing: it never started (a line
//   printed outside any label stands alone in this).
// What is owed goes out before anything else at the next write that succeeds.
// The printer port (Printer) writes; this keeps the count.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "printer/sent_history.hpp"

namespace tagger {

class LabelStock {
 public:
  // A label of `lines` lines starts; `last_line` is what an owed last line
  // carries. `number` is what the screen shows for the label (a batch run's
  // count), for a failure reported later (HeldOutput).
  void BeginLabel(int lines, std::string_view last_line = {}, long number = 0);
  // The label ends (normally or by being left); settles what it owes. Does no
  // output and reports nothing, so it may run while an exception unwinds.
  void CloseLabel();
  // What is owed to the stock now and not sent yet.
  const std::string& Owed() const { return owed_; }

  // The device dropped the last `n` bytes it had taken (SentHistory): they
  // are not counted as sent. Returns what that means for the labels.
  SentHistory::Unsent Unsent(std::size_t n);
  // Nothing sent since the record was last cleared (RememberSent) left: a
  // print queue's job lost whole. Known exactly however much that was.
  SentHistory::Unsent UnsentSinceCleared();

  // The rest is for the port channel and the output it holds, which write.
 private:
  SentHistory::Unsent Unsent(std::size_t n, bool all);
  friend class Printer;
  friend class HeldOutput;

  // A line is printed: it takes its place in the open label. False when the
  // line is dropped instead (a run stopped before this label).
  bool PlaceLine() {
    if (!label_open_) return true;
    ++label_placed_;
    return discarding_ != label_;
  }
  // The open label's lines are dropped (a run stopped before it).
  bool Discarding() const { return label_open_ && discarding_ == label_; }
  // A stopped run ends with the label numbered `label` (counted as below): the
  // open label, when it is a later one, is dropped.
  void DiscardIfAfter(long label);
  bool NothingOwed() const { return owed_.empty() && label_owed_.empty(); }
  // The write of a printed line: what is owed first, then the line and CR LF.
  const std::string& Compose(std::string_view bytes);
  // That write stopped after `sent` of its bytes (all of them when it
  // succeeded): what did not go out is owed as it should be.
  void Settle(std::size_t sent);

  // Labels counted from 1; 0 before the first.
  long CurrentLabel() const { return label_; }
  long CurrentNumber() const { return label_number_; }
  // Some byte of `label` went out; whether one did.
  void MarkStarted(long label) {
    if (label > started_through_) started_through_ = label;
  }
  bool HasStarted(long label) const { return started_through_ >= label; }
  // Bytes owed beyond what is owed already (places of lines dropped unsent).
  void Owe(std::string_view bytes) { owed_ += bytes; }
  // The first `n` owed bytes went out.
  void SentOwed(std::size_t n) {
    Sent(std::string_view(owed_).substr(0, n), 0, 0, true);
    owed_.erase(0, n);
  }
  // Whether the device can drop what it took (a serial line, a FIFO, a print
  // queue whose document may be lost): then what goes to it is remembered
  // (SentHistory), else not.
  void RememberSent(bool on) {
    remember_ = on;
    history_.Clear();
  }
  bool RemembersSent() const { return remember_; }
  // Bytes of `label` (or owed bytes, `place`) went to the device.
  void Sent(std::string_view bytes, long label, long number, bool place) {
    if (remember_) history_.Add(bytes, label, number, place);
  }
  // The channel leaves device `from` for `to`: what is owed stays with the
  // device it is owed to until that device is chosen again.
  void SwitchDevice(const std::string& from, const std::string& to) {
    if (from == to) return;
    if (!owed_.empty()) owed_elsewhere_[from] = std::exchange(owed_, {});
    if (auto it = owed_elsewhere_.find(to); it != owed_elsewhere_.end()) {
      owed_ = std::move(it->second);
      owed_elsewhere_.erase(it);
    }
  }

  std::string owed_;           // owed by labels that started, or by lines outside labels
  std::string label_owed_;     // owed by the current label before any byte of it went out
  std::string line_;           // the line being written, owed bytes first
  std::size_t committed_ = 0;  // of line_: owed_ ends here
  std::size_t pending_ = 0;    // and label_owed_ here
  std::map<std::string, std::string> owed_elsewhere_;  // owed to devices not open now
  long label_ = 0;  // the current (or last) label, counted from 1
  long label_number_ = 0;
  long started_through_ = 0;  // the last label some byte of which went out
  long discarding_ = 0;       // a label whose lines are dropped (a run stopped before it)
  int label_lines_ = 0, label_placed_ = 0;
  std::string label_last_line_;
  bool label_open_ = false;
  bool remember_ = false;
  SentHistory history_;
};

// The place of a line's unsent rest, appended to `out`: its mode-setting
// control bytes (ESC and the byte after it) and a line end. `after_esc` says an
// ESC went out just before the rest, so the rest's first byte completes it.
void AppendPlace(std::string& out, std::string_view rest, bool after_esc);

}  // namespace tagger
