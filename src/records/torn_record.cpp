// SPDX-License-Identifier: MIT
// The field reader's grammar as a scan over bytes (see field_reader.hpp): blanks
// and line ends before a field are skipped; a quoted field runs to the next
// quote or line end and what follows it up to a comma or line end is passed
// over; a bare field runs to a comma or line end.
#include "records/torn_record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.hpp"

namespace tagger {

void RecordScan::Feed(std::string_view bytes) {
  for (char c : bytes) {
    const bool ends = c == ',' || c == '\r' || c == '\n';
    switch (at_) {
      case At::kBetween:
        if (c == '"')
          at_ = At::kQuoted;
        else if (c == ',')
          ++ended_;  // an empty bare field
        else if (c != ' ' && c != '\r' && c != '\n')
          at_ = At::kBare;
        break;
      case At::kQuoted:
        if (c == '"') {
          at_ = At::kAfterQuote;
        } else if (c == '\r' || c == '\n') {
          ++ended_;
          at_ = At::kBetween;
        }
        break;
      case At::kAfterQuote:
      case At::kBare:
        if (ends) {
          ++ended_;
          at_ = At::kBetween;
        }
        break;
    }
  }
}

std::string RecordScan::Completion(char last) const {
  std::string out;
  long ended = ended_;
  if (at_ == At::kQuoted) out += '"';
  if (at_ != At::kBetween) ++ended;  // the field in progress ends here
  long missing = fields_ > 0 ? (fields_ - ended % fields_) % fields_ : 0;
  if (missing > 0) {
    // Within a line, after a field, a comma comes first; at the start of a
    // line, or right after a comma, the next field itself.
    const bool after_field = at_ != At::kBetween;
    for (long i = 0; i < missing; ++i) out += (i > 0 || after_field) ? ",\"\"" : "\"\"";
  }
  if (!out.empty() || last != '\n') out += "\r\n";
  return out;
}

int FieldsInLine(std::string_view line) {
  RecordScan scan;
  scan.Feed(line);
  return static_cast<int>(scan.FieldsEnded() + (scan.InField() ? 1 : 0));
}

int CompleteTornRecord(int fd, off_t size, int fields, std::string& completion) {
  completion.clear();
  if (size <= 0) return 0;
  RecordScan scan(fields);
  char buf[65536];
  char last = '\n';
  for (off_t at = 0; at < size;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;  // shorter than it was: what is there is what counts
    scan.Feed({buf, static_cast<std::size_t>(n)});
    last = buf[n - 1];
    at += n;
  }
  completion = scan.Completion(last);
  return 0;
}

bool RecordStandsAt(const std::filesystem::path& path, off_t end, std::string_view line) {
  const off_t len = static_cast<off_t>(line.size());
  if (end < len) return false;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != end)
    return false;
  std::string tail(line.size(), '\0');
  return ::pread(fd.get(), tail.data(), tail.size(), end - len) == len && tail == line;
}

}  // namespace tagger
