// SPDX-License-Identifier: MIT
// Reads the quoted, comma-separated fields of a record file one at a time, with a
// buffer of fixed size, so memory stays flat however long the file is. The one
// reading of the record grammar: Print File, Review and the list commands read
// with it, and a torn last record is measured with it.
#pragma once

#include <sys/types.h>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tagger {

class FieldReader {
 public:
  // Fills `buf` with up to `cap` bytes; returns the count, 0 at the end of the
  // data, or -errno on a read error.
  using Refill = std::function<ssize_t(char* buf, std::size_t cap)>;

  explicit FieldReader(Refill refill) : refill_(std::move(refill)) {}
  // Reads the bytes of `bytes`, which must outlive the reader.
  static Refill Over(std::string_view bytes) {
    return [bytes](char* buf, std::size_t cap) mutable -> ssize_t {
      const std::size_t n = std::min(cap, bytes.size());
      std::copy_n(bytes.data(), n, buf);
      bytes.remove_prefix(n);
      return static_cast<ssize_t>(n);
    };
  }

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

  // How the last field read ended: by a comma, by a line end, or at the end of
  // the data (where a quoted one may still lack its closing quote).
  enum class Ending { kComma, kLineEnd, kEndOfData, kEndInQuotes };
  Ending LastEnding() const { return ending_; }

 private:
  int Peek();
  int Get();
  void EndOfField();
  // Appends bytes up to the first of `a`, CR and LF (left unread), refilling
  // as needed; returns that byte, or -1 at the end of the data.
  int ScanTo(std::string& out, char a);

  Refill refill_;
  char buf_[16384];
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  int error_ = 0;
  Ending ending_ = Ending::kLineEnd;
};

}  // namespace tagger
