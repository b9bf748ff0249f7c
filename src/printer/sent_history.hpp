// SPDX-License-Identifier: MIT
// The bytes lately handed to a printer that can hold them in a queue of its own
// (a serial line, a FIFO), with the label each belongs to. When the device
// drops what it still held (a serial queue flushed on leaving a stalled
// printer, a FIFO whose reader went away), the bytes it says it dropped are
// taken off the end of this record: the label they cut is found, what its
// dropped lines take on the stock is owed again, and labels none of whose bytes
// are left never started.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tagger {

class SentHistory {
 public:
  // `bytes` went to the device; `label` is the stock's label they belong to
  // (0 outside any label) and `number` the number it shows; `place` marks
  // bytes that were owed (line ends and mode bytes of earlier labels).
  void Add(std::string_view bytes, long label, long number, bool place);
  void Clear();
  std::size_t Size() const { return bytes_.size(); }

  struct Unsent {
    std::string places;   // owed again: the dropped lines of the label cut
    long cut_label = 0;   // the label cut part way (or the open one), 0 if none
    long first_lost = 0;  // the first label none of whose bytes is left, 0 if none
    long last_whole = 0;  // the number of the last label all of whose bytes left
    bool beyond = false;  // more was dropped than is remembered
  };
  // The last `n` bytes did not leave; they are forgotten here. `open_label`
  // is the label being printed now (0 if none): it goes on, so the places of
  // its dropped lines are owed whether or not a byte of it is left.
  Unsent Drop(std::size_t n, long open_label = 0) { return Drop(n, open_label, 0); }
  // Nothing since the record was cleared left (a print queue's job lost
  // whole), however much that was: what was forgotten from its front is known
  // by its first label and the owed bytes before it.
  Unsent DropAll(long open_label = 0);

 private:
  // `lost_before`: a label before the remembered bytes that never started.
  Unsent Drop(std::size_t n, long open_label, long lost_before);
  struct Mark {
    std::size_t end;  // just past the piece in bytes_
    long label, number;
    bool place;
  };
  std::size_t Start(std::size_t i) const { return i > 0 ? marks_[i - 1].end : 0; }
  void Trim();
  // The places of the lines of bytes_[from, end) (one label's), appended.
  void AppendPlaces(std::string& out, std::size_t from, std::size_t end) const;

  std::string bytes_;
  std::vector<Mark> marks_;
  bool trimmed_ = false;      // older bytes were forgotten
  long front_label_ = 0;      // the first label among them
  std::string front_places_;  // owed bytes forgotten before it
};

}  // namespace tagger
