// SPDX-License-Identifier: MIT
// Reads the quoted, comma-separated fields of a record file one at a time, with a
// buffer of fixed size, so memory stays flat however long the file is.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <string>

namespace tagger {

class FieldReader {
 public:
  // Fills `buf` with up to `cap` bytes; returns the count, 0 at the end of the
  // data, or -errno on a read error.
  using Refill = std::function<ssize_t(char* buf, std::size_t cap)>;

  explicit FieldReader(Refill refill) : refill_(std::move(refill)) {}

  // One field:
  // - blanks and line ends before it are skipped;
  // - a field starting with a double quote is the text up to the next double
  //   quote (blanks and commas included); whatever follows up to the comma or
  //   line end is passed over;
  // - any other field runs to the next comma or line end, trailing blanks removed;
  // - a line ends with CR LF, LF alone or CR alone.
  // At the end of the data a field reads as empty, so a short last record reads
  // with its missing fields empty. A quoted field missing its closing quote ends
  // at the line end.
  std::string ReadField();
  // The same into `field`, reusing its storage (a batch run reads a million fields).
  void ReadField(std::string& field);

  // True when nothing but blanks and line ends is left.
  bool AtEnd();

  // The errno of the last failed read, 0 if none.
  int Error() const { return error_; }

 private:
  int Peek();
  int Get();
  void EndOfField();
  // Appends bytes up to the first one for which `stop` is true (left unread);
  // returns it, or -1 at the end of the data.
  template <typename Stop>
  void Skip(Stop stop) {
    for (int c = Peek(); c >= 0 && !stop(static_cast<char>(c)); c = Peek()) Get();
  }
  template <typename Stop>
  int Scan(std::string& out, Stop stop) {
    for (;;) {
      if (pos_ == len_ && Peek() < 0) return -1;
      const char* begin = buf_ + pos_;
      const char* end = buf_ + len_;
      const char* p = begin;
      while (p != end && !stop(*p)) ++p;
      out.append(begin, p);
      pos_ = static_cast<std::size_t>(p - buf_);
      if (p != end) return static_cast<unsigned char>(*p);
    }
  }

  Refill refill_;
  char buf_[16384];
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

}  // namespace tagger
