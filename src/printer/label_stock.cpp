// SPDX-License-Identifier: MIT
// The label stock: each label started on the printer takes exactly its lines,
// whatever is skipped, cut short or dropped by the device.
#include "printer/label_stock.hpp"

#include <algorithm>

namespace tagger {

namespace {
constexpr char kEsc = '\x1b';
}  // namespace

void AppendPlace(std::string& out, std::string_view rest, bool after_esc) {
  if (rest == "\n") {  // all but the line feed went out
    out += '\n';
    return;
  }
  std::size_t i = 0;
  if (after_esc && !rest.empty() && rest[0] != '\r') out += rest[i++];
  for (; i + 1 < rest.size(); ++i) {
    if (rest[i] == kEsc && rest[i + 1] != '\r') {
      out += rest[i];
      out += rest[++i];
    }
  }
  out += "\r\n";
}

void LabelStock::BeginLabel(int lines, std::string_view last_line, long number) {
  CloseLabel();
  ++label_;
  label_number_ = number;
  label_lines_ = lines;
  label_placed_ = 0;
  label_last_line_ = std::string(last_line);
  label_owed_.clear();
  label_open_ = true;
}

void LabelStock::CloseLabel() {
  if (!label_open_) return;
  label_open_ = false;
  if (started_through_ >= label_) {
    owed_ += label_owed_;
    for (int i = label_placed_; i < label_lines_; ++i) {
      if (i == label_lines_ - 1) owed_ += label_last_line_;
      owed_ += "\r\n";
    }
  }
  label_owed_.clear();
}

void LabelStock::DiscardIfAfter(long label) {
  if (label_open_ && label_ > label) discarding_ = label_;
}

const std::string& LabelStock::Compose(std::string_view bytes) {
  line_.clear();
  committed_ = owed_.size();
  pending_ = committed_ + label_owed_.size();
  line_.append(owed_).append(label_owed_).append(bytes).append("\r\n");
  return line_;
}

void LabelStock::Settle(std::size_t sent) {
  const std::string& line = line_;
  const std::size_t committed = committed_, pending = pending_;
  if (remember_ && sent > 0) {
    const long label = label_open_ ? label_ : 0;
    const std::string_view went = std::string_view(line).substr(0, sent);
    history_.Add(went.substr(0, std::min(sent, pending)), label, label_number_, true);
    if (sent > pending) history_.Add(went.substr(pending), label, label_number_, false);
  }
  if (label_open_ && sent > committed) started_through_ = std::max(started_through_, label_);
  if (sent >= line.size()) {
    owed_.clear();
    label_owed_.clear();
    return;
  }
  // Owed bytes of earlier labels that did not go out stay owed, first.
  std::string still = sent < committed ? line.substr(sent, committed - sent) : std::string();
  std::string mine;
  if (sent < pending)
    mine = line.substr(std::max(sent, committed), pending - std::max(sent, committed));
  const std::size_t from = std::max(sent, pending);
  AppendPlace(mine, std::string_view(line).substr(from), from > pending && line[from - 1] == kEsc);
  if (label_open_ ? started_through_ >= label_ : sent > committed) {
    owed_ = std::move(still) + mine;
    label_owed_.clear();
  } else if (label_open_) {
    owed_ = std::move(still);
    label_owed_ = std::move(mine);
  } else {
    // A line outside any label stands alone: none of it went out, so it
    // never took a place.
    owed_ = std::move(still);
  }
}

SentHistory::Unsent LabelStock::Unsent(std::size_t n) { return Unsent(n, false); }

SentHistory::Unsent LabelStock::UnsentSinceCleared() { return Unsent(0, true); }

SentHistory::Unsent LabelStock::Unsent(std::size_t n, bool all) {
  const long open = label_open_ ? label_ : 0;
  const bool open_started = open != 0 && started_through_ >= open;
  SentHistory::Unsent u = all ? history_.DropAll(open) : history_.Drop(n, open);
  if (u.first_lost != 0 && !open_started) {
    // What is owed now belongs to labels from one that never reached the
    // printer on (the open label, not started, owes apart).
    owed_ = u.places;
  } else {
    owed_.insert(0, u.places);
  }
  if (u.first_lost != 0) {
    // Labels from that one on never started; the open one goes on as begun.
    const long kept = open != 0 && started_through_ >= open ? open : 0;
    started_through_ = std::max(std::min(started_through_, u.first_lost - 1), kept);
  }
  return u;
}

}  // namespace tagger
