// SPDX-License-Identifier: MIT
// A record file's end measured with the field reader: how many fields it holds
// and how the last one ended, and what makes its last record whole.
#include "records/torn_record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/unique_fd.hpp"
#include "records/field_reader.hpp"

namespace tagger {
namespace {

// Reads every field the reader finds; the completion for `fields` a record
// (0: count only), given the data's last byte.
struct Measure {
  long count = 0;
  FieldReader::Ending ending = FieldReader::Ending::kLineEnd;
  char last = '\n';  // an empty file ends as if after a line end

  explicit Measure(FieldReader& reader) {
    std::string field;
    while (!reader.AtEnd()) {
      reader.ReadField(field);
      ++count;
      ending = reader.LastEnding();
    }
  }

  std::string Completion(int fields) const {
    using Ending = FieldReader::Ending;
    std::string out;
    if (ending == Ending::kEndInQuotes) out += '"';
    const long missing = fields > 0 ? (fields - count % fields) % fields : 0;
    // Within a line, after a field, a comma comes first; at the start of a
    // line, or right after a comma, the next field itself.
    const bool after_field = ending == Ending::kEndOfData || ending == Ending::kEndInQuotes;
    for (long i = 0; i < missing; ++i) out += (i > 0 || after_field) ? ",\"\"" : "\"\"";
    if (!out.empty() || last != '\n') out += "\r\n";
    return out;
  }
};

}  // namespace

std::string TornCompletion(std::string_view bytes, int fields) {
  FieldReader reader(FieldReader::Over(bytes));
  Measure m(reader);
  if (!bytes.empty()) m.last = bytes.back();
  return m.Completion(fields);
}

int CompleteTornRecord(int fd, off_t size, int fields, std::string& completion) {
  completion.clear();
  if (size <= 0) return 0;
  off_t at = 0;
  char last = '\n';
  FieldReader reader([&](char* buf, std::size_t cap) -> ssize_t {
    const std::size_t want = static_cast<std::size_t>(std::min(size - at, static_cast<off_t>(cap)));
    for (;;) {
      const ssize_t n = want == 0 ? 0 : ::pread(fd, buf, want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -errno;
      // Shorter than it was: what is there is what counts.
      if (n > 0) last = buf[n - 1];
      at += n;
      return n;
    }
  });
  Measure m(reader);
  if (reader.Error() != 0) return reader.Error();
  m.last = last;
  completion = m.Completion(fields);
  return 0;
}

int FieldsInLine(std::string_view line) {
  FieldReader reader(FieldReader::Over(line));
  return static_cast<int>(Measure(reader).count);
}

bool RecordStandsAt(const std::filesystem::path& path, off_t end, std::string_view line) {
  const off_t len = static_cast<off_t>(line.size());
  if (end < len) return false;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  // Records are only ever appended: one that stood at `end` stands there still
  // when other copies of the program saved after it.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < end)
    return false;
  std::string tail(line.size(), '\0');
  return ::pread(fd.get(), tail.data(), tail.size(), end - len) == len && tail == line;
}

}  // namespace tagger
