// SPDX-License-Identifier: MIT
// The record of bytes lately handed to a device that queues them, and the
// labels cut when the device drops what it still held.
#include "printer/sent_history.hpp"

#include <algorithm>

#include "printer/label_stock.hpp"

namespace tagger {

namespace {
constexpr char kEsc = '\x1b';
// More than any device queue here holds: a serial driver's few KiB, a pipe's
// 64 KiB.
constexpr std::size_t kKeep = std::size_t{256} * 1024;
}  // namespace

void SentHistory::Add(std::string_view bytes, long label, long number, bool place) {
  if (bytes.empty()) return;
  bytes_.append(bytes);
  // Bytes of one label (or owed bytes) in a row stay one piece: a batch run
  // sends millions of lines.
  if (!marks_.empty() && marks_.back().label == label && marks_.back().place == place &&
      marks_.back().number == number) {
    marks_.back().end = bytes_.size();
  } else {
    marks_.push_back({bytes_.size(), label, number, place});
  }
  if (bytes_.size() > 2 * kKeep) Trim();
}

void SentHistory::Trim() {
  // Forget whole pieces from the front, down to about kKeep bytes.
  std::size_t i = 0;
  while (i < marks_.size() && bytes_.size() - marks_[i].end > kKeep) ++i;
  if (i == 0) return;
  const std::size_t cut = marks_[i - 1].end;
  for (std::size_t j = 0; j < i && front_label_ == 0; ++j) {
    if (!marks_[j].place && marks_[j].label != 0)
      front_label_ = marks_[j].label;
    else if (marks_[j].place)
      front_places_.append(bytes_, Start(j), marks_[j].end - Start(j));
  }
  bytes_.erase(0, cut);
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(i));
  for (Mark& m : marks_) m.end -= cut;
  trimmed_ = true;
}

void SentHistory::AppendPlaces(std::string& out, std::size_t from, std::size_t end) const {
  std::string_view rest = std::string_view(bytes_).substr(from, end - from);
  bool after_esc = from > 0 && bytes_[from - 1] == kEsc;
  if (rest.starts_with('\n') && from > 0 && bytes_[from - 1] == '\r') {
    out += '\n';  // the end of a line whose CR went
    rest.remove_prefix(1);
    after_esc = false;
  }
  while (!rest.empty()) {
    const std::size_t eol = rest.find("\r\n");
    if (eol == std::string_view::npos) {
      // The line goes on past this piece (its rest did not go and is owed on
      // its own): its codes, and no line end but a CR that went.
      AppendPlace(out, rest, after_esc);
      out.resize(out.size() - 2);
      if (rest.back() == '\r') out += '\r';
      return;
    }
    AppendPlace(out, rest.substr(0, eol + 2), after_esc);
    rest.remove_prefix(eol + 2);
    after_esc = false;
  }
}

void SentHistory::Clear() {
  bytes_.clear();
  marks_.clear();
  trimmed_ = false;
  front_label_ = 0;
  front_places_.clear();
}

SentHistory::Unsent SentHistory::DropAll(long open_label) {
  if (!trimmed_) {
    Unsent u = Drop(bytes_.size(), open_label, 0);
    Clear();
    return u;
  }
  const long front = front_label_;
  std::string places = front_places_;
  Unsent u = Drop(bytes_.size(), open_label, front);
  u.beyond = front == 0;
  u.places.insert(0, places);
  Clear();
  return u;
}

SentHistory::Unsent SentHistory::Drop(std::size_t n, long open_label, long lost_before) {
  Unsent u;
  u.first_lost = lost_before;
  if (n == 0) return u;
  if (n > bytes_.size()) {
    u.beyond = true;
    n = bytes_.size();
  }
  const std::size_t from = bytes_.size() - n;
  std::size_t i = 0;
  while (i < marks_.size() && marks_[i].end <= from) ++i;
  // The label met at the cut started when some byte of it is left before it.
  long cut = 0;
  if (i < marks_.size() && !marks_[i].place && marks_[i].label != 0) {
    const long label = marks_[i].label;
    bool left = Start(i) < from;
    for (std::size_t j = i; !left && j-- > 0 && marks_[j].label == label;) left = !marks_[j].place;
    if (left) cut = label;
  }
  u.cut_label = cut;
  // The last label that left whole: the latest one before the cut other than
  // the label cut.
  for (std::size_t j = i; j-- > 0;) {
    if (!marks_[j].place && marks_[j].label != 0 && marks_[j].label != cut) {
      u.last_whole = marks_[j].number;
      break;
    }
  }
  for (std::size_t j = i; j < marks_.size(); ++j) {
    const std::size_t start = std::max(Start(j), from);
    std::string_view rest = std::string_view(bytes_).substr(start, marks_[j].end - start);
    if (marks_[j].place) {
      // Owed bytes go again, unless a label that never started came first.
      if (u.first_lost == 0) u.places.append(rest);
    } else if (marks_[j].label != 0 && (marks_[j].label == cut || marks_[j].label == open_label)) {
      AppendPlaces(u.places, start, marks_[j].end);
    } else if (marks_[j].label != 0 && u.first_lost == 0) {
      u.first_lost = marks_[j].label;
    }
  }
  if (open_label != 0 && u.cut_label == 0) {
    for (const Mark& m : marks_)
      if (m.label == open_label) u.cut_label = open_label;
  }
  if (trimmed_ && n == bytes_.size() && lost_before == 0) u.beyond = true;
  bytes_.resize(from);
  while (!marks_.empty() && Start(marks_.size() - 1) >= from) marks_.pop_back();
  if (!marks_.empty()) marks_.back().end = from;
  return u;
}

}  // namespace tagger
