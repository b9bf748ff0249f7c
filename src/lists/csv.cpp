// SPDX-License-Identifier: MIT
// Reading and writing CSV rows.
#include "lists/csv.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tagger {
namespace {

// Turns CSV bytes pulled from a source into rows, and quotes single fields for writing. Fill adds
// pieces to buf_ and drops what lies before pos_; Peek and Scan look from there, and Next calls
// Field until one ends its line, then takes the line end. Start comes first in Next, FindSeparator
// and the mark queries, so a mark is seen before anything is taken. FindSeparator takes nothing
// and sets nothing: its answer counts only once passed to SetSeparator, before the first Next.
constexpr std::size_t kPiece = 65536;

}  // namespace

CsvReader::Source TextSource(std::string_view text) {
  return [text, at = std::size_t{0}](char* buf, std::size_t cap) mutable -> ssize_t {
    const std::size_t n = std::min(cap, text.size() - at);
    std::memcpy(buf, text.data() + at, n);
    at += n;
    return static_cast<ssize_t>(n);
  };
}

CsvReader::CsvReader(std::string_view text, char separator)
    : CsvReader(TextSource(text), separator) {}

CsvReader::CsvReader(Source source, char separator) : source_(std::move(source)) {
  // The separator is not among these stops, so inside quotes it is plain text.
  quoted_stop_['"'] = quoted_stop_['\r'] = quoted_stop_['\n'] = true;
  SetSeparator(separator);
}

void CsvReader::SetSeparator(char separator) {
  separator_ = separator;
  // Cleared first, or the former separator would go on ending fields.
  bare_stop_ = {};
  bare_stop_[static_cast<unsigned char>(separator)] = bare_stop_['\r'] = bare_stop_['\n'] = true;
}

bool CsvReader::Fill() {
  if (eof_) return false;
  // Dropping the taken bytes moves the rest to the front, so an index or pointer into buf_ from
  // before a Fill no longer holds.
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t had = buf_.size();
  buf_.resize(had + kPiece);
  for (;;) {
    const ssize_t n = source_(buf_.data() + had, kPiece);
    if (n == -EINTR) continue;
    if (n < 0) error_ = static_cast<int>(-n);
    if (n <= 0) {
      buf_.resize(had);
      eof_ = true;
      return false;
    }
    buf_.resize(had + static_cast<std::size_t>(n));
    return true;
  }
}

int CsvReader::Peek() {
  if (pos_ == buf_.size() && !Fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

void CsvReader::Start() {
  if (started_) return;
  started_ = true;
  // A source may give a single byte at a time, so one Fill may not bring the whole three-byte
  // mark.
  while (buf_.size() < 3 && Fill()) {
  }
  const std::string_view head(buf_);
  if (head.starts_with("\xEF\xBB\xBF")) {
    utf8_bom_ = true;
    pos_ = 3;
  } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
    utf16_bom_ = true;
  }
}

bool CsvReader::Utf8Bom() {
  Start();
  return utf8_bom_;
}

bool CsvReader::Utf16Bom() {
  Start();
  return utf16_bom_;
}

char CsvReader::FindSeparator() {
  Start();
  long commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (std::size_t i = pos_;; ++i) {
    // The first line, up to a megabyte of it.
    if (i == buf_.size()) {
      // Kept as a distance from pos_, since Fill shifts the buffer: with pos_ 3 and i 65536, at is
      // 65533, and i goes on from 65533 once pos_ is 0.
      const std::size_t at = i - pos_;
      if (at > (1 << 20) || !Fill()) break;
      i = pos_ + at;
    }
    const char c = buf_[i];
    // A doubled quote flips this twice and so changes nothing.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // A semicolon wins a tie with the tab, but must beat the comma outright.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

int CsvReader::Scan(std::string& out, const std::array<bool, 256>& stop) {
  for (;;) {
    if (pos_ == buf_.size() && !Fill()) return -1;
    const char* begin = buf_.data() + pos_;
    const char* end = buf_.data() + buf_.size();
    const char* p = begin;
    while (p != end && !stop[static_cast<unsigned char>(*p)]) ++p;
    const auto n = static_cast<std::size_t>(p - begin);
    // With 65,000 bytes held and a run of 1,000, 536 are kept and cut_ is set; pos_ still passes
    // the whole run.
    const std::size_t room = kCsvFieldCap - std::min(kCsvFieldCap, out.size());
    if (n > room) cut_ = true;
    out.append(begin, std::min(n, room));
    pos_ += n;
    if (p != end) return static_cast<unsigned char>(*p);
  }
}

void CsvReader::LineEnd() {
  const int c = Peek();
  if (c < 0) return;
  ++pos_;
  // Peek may fetch the next piece here, so a CR LF split between two pieces is still one line end.
  if (c == '\r' && Peek() == '\n') ++pos_;
  ++line_;
}

bool CsvReader::Next(CsvRow& row) {
  Start();
  for (int c = Peek(); c == '\r' || c == '\n'; c = Peek()) LineEnd();
  if (Peek() < 0) return false;
  // Taken before the fields are read, as a break inside quotes moves line_ on.
  row.line = line_;
  row.faults.clear();
  std::size_t n = 0;
  std::string past;  // a field past kCsvFieldsCap, read and dropped
  // A separator at the end of a line leaves one more, empty field: "a," gives two.
  for (bool last = false; !last; ++n) {
    if (n == kCsvFieldsCap)
      row.faults.push_back({-1, "more than " + std::to_string(kCsvFieldsCap) + " fields"});
    if (n >= kCsvFieldsCap) {
      past.clear();
      last = Field(past, -1, row);
      continue;
    }
    if (n == row.fields.size()) row.fields.emplace_back();
    row.fields[n].clear();
    last = Field(row.fields[n], static_cast<int>(n), row);
  }
  row.fields.resize(std::min(n, kCsvFieldsCap));
  LineEnd();
  return true;
}

bool CsvReader::Field(std::string& out, int column, CsvRow& row) {
  cut_ = false;
  if (Peek() == '"') {
    ++pos_;
    bool broken = false;
    for (;;) {
      const int q = Scan(out, quoted_stop_);
      if (q < 0) {
        row.faults.push_back({column, "a quoted field is not closed"});
        break;
      }
      if (q != '"') {
        // Read on to the closing quote, so the rows after it stay in step.
        if (!broken) row.faults.push_back({column, "a line break inside the field"});
        broken = true;
        LineEnd();
        continue;
      }
      ++pos_;
      if (Peek() == '"') {
        if (out.size() < kCsvFieldCap) out += '"';
        ++pos_;
        continue;
      }
      break;
    }
    const int after = Peek();
    if (after >= 0 && after != '\r' && after != '\n' && after != separator_) {
      row.faults.push_back({column, "text after the closing quote"});
      // The skipped text is no part of the field, so its length must not count as a cut.
      const bool cut = cut_;
      std::string skipped;
      Scan(skipped, bare_stop_);
      cut_ = cut;
    }
  } else {
    Scan(out, bare_stop_);
  }
  if (cut_) row.faults.push_back({column, "more than " + std::to_string(kCsvFieldCap) + " bytes"});
  const int c = Peek();
  // The line end stays unread for Next to take, which keeps line_ right.
  if (c < 0 || c == '\r' || c == '\n') return true;
  ++pos_;  // the separator
  return false;
}

void AppendCsvField(std::string& out, std::string_view field) {
  // All three separators are quoted, whichever the list uses. The field a "b" becomes "a ""b""".
  const bool quote = field.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                     (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace tagger
