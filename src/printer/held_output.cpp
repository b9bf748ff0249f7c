// SPDX-License-Identifier: MIT
// A batch run's held output: printed lines gathered into large writes, and
// what a failed write had sent settled label by label.
#include "printer/held_output.hpp"

#include <algorithm>

#include "base/scope_exit.hpp"

namespace tagger {

namespace {
constexpr char kEsc = '\x1b';
// How much a file or FIFO is given at once.
constexpr std::size_t kHoldBytes = std::size_t{64} * 1024;
}  // namespace

HeldOutput::HeldOutput(Outlet& outlet, LabelStock& stock) : outlet_(outlet), stock_(stock) {}

void HeldOutput::Hold() {
  Stop();
  holding_ = true;
  paced_ = false;
  held_.reserve(kHoldBytes + 4096);
  lines_.reserve(kHoldBytes / 16);
}

void HeldOutput::Stop() {
  holding_ = false;
  Drop();
}

void HeldOutput::EndOfLabel() {
  stock_.CloseLabel();
  if (!holding_ || flushing_) return;
  if (!outlet_.TakesLargeWrites() || paced_ || held_.size() - sent_ >= kHoldBytes) Flush();
}

void HeldOutput::AppendPlaceOf(std::string& out, std::size_t line, std::size_t from) const {
  AppendPlace(out, std::string_view(held_).substr(from, lines_[line].end - from),
              from > LineStart(line) && held_[from - 1] == kEsc);
}

void HeldOutput::Drop() {
  if (sent_ < held_.size()) {
    std::size_t i = 0;
    while (lines_[i].end <= sent_) ++i;
    const long label = lines_[i].label;
    if (stock_.HasStarted(label)) {
      // The label met part way keeps its lines' places.
      std::string places;
      AppendPlaceOf(places, i, std::max(LineStart(i), sent_));
      for (++i; i < lines_.size() && lines_[i].label == label; ++i)
        AppendPlaceOf(places, i, LineStart(i));
      stock_.Owe(places);
    }
  }
  held_.clear();
  lines_.clear();
  sent_ = 0;
}

void HeldOutput::RecordSent(std::size_t from) {
  if (!stock_.RemembersSent() || from >= sent_) return;
  // The first line the write reached, then label by label (the lines of one
  // label go as one piece).
  auto i = static_cast<std::size_t>(
      std::upper_bound(lines_.begin(), lines_.end(), from,
                       [](std::size_t at, const HeldLine& l) { return at < l.end; }) -
      lines_.begin());
  while (i < lines_.size() && LineStart(i) < sent_) {
    const long label = lines_[i].label, number = lines_[i].number;
    const std::size_t start = std::max(LineStart(i), from);
    while (i + 1 < lines_.size() && lines_[i + 1].label == label &&
           lines_[i + 1].number == number && lines_[i].end < sent_)
      ++i;
    const std::size_t end = std::min(lines_[i].end, sent_);
    stock_.Sent(std::string_view(held_).substr(start, end - start), label, number, false);
    ++i;
  }
}

void HeldOutput::Flush() {
  if (flushing_) return;
  flushing_ = true;
  // However the flush ends, nothing stays held: lines after one whose failure
  // abandoned the run are never sent, and what the label met part way owes
  // is owed.
  ScopeExit done([this] {
    flushing_ = false;
    Drop();
  });
  std::size_t line = 0;
  // Labels some byte of which went out.
  auto note_sent = [&] {
    if (sent_ == 0) return;
    while (lines_[line].end < sent_) ++line;
    stock_.MarkStarted(lines_[line].label);
  };
  // A drop told the screen which label went out last: a failure does not name
  // another, nor does one of a retry that gets nothing further out (the
  // device not there again), until bytes go out again.
  bool dropped = false;
  for (int retries = 0; sent_ < held_.size();) {
    Failure c = outlet_.Ready();
    if (c == Failure::kNone) {
      const std::size_t before = sent_;
      c = outlet_.Write(held_, &sent_);
      // A slow FIFO reader frees room a page at a time: a write that did not
      // wait is not yet a reader that keeps up.
      paced_ = outlet_.WriteWaited() || (paced_ && outlet_.RoomNow() < kHoldBytes);
      RecordSent(before);
      note_sent();
      if (sent_ > before) dropped = false;
      // After the label is marked started: a drop may undo it.
      if (outlet_.Settled()) dropped = true;
      if (c == Failure::kNone) break;
      if (sent_ >= held_.size()) {
        // Taken whole by a sink that failed all the same (a print queue keeps
        // what its lost document held, for a new one): the failure is told,
        // and nothing is left to retry or skip.
        if (before_failure_ && !dropped) before_failure_(lines_.back().number);
        end_run_ = false;
        lines_.back().sink->Fail(c, retries);
        break;
      }
    }
    while (lines_[line].end <= sent_) ++line;
    const HeldLine failed = lines_[line];
    if (before_failure_ && !dropped) before_failure_(failed.number);
    end_run_ = false;
    if (failed.sink->Fail(c, retries) == Resolution::kContinue) {
      // The rest of the failing line is skipped; its place is kept.
      std::string place;
      AppendPlaceOf(place, line, sent_);
      held_.replace(sent_, failed.end - sent_, place);
      const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(place.size()) -
                                   static_cast<std::ptrdiff_t>(failed.end - sent_);
      for (std::size_t i = line; i < lines_.size(); ++i) lines_[i].end += shift;
      retries = 0;
    } else {
      ++retries;
    }
    if (end_run_) {
      // The run was stopped (EndRunAfterLabel): the label in progress is
      // finished, and nothing of a later label goes out.
      end_run_ = false;
      std::size_t keep = lines_[line].end;
      std::size_t n = line;
      while (n < lines_.size() && lines_[n].label == failed.label) keep = lines_[n++].end;
      held_.resize(std::max(keep, sent_));
      lines_.resize(n);
      stock_.DiscardIfAfter(failed.label);
    }
  }
}

}  // namespace tagger
