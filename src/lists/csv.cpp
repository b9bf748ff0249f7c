// SPDX-License-Identifier: MIT
// Reading and writing CSV rows.
#include "lists/csv.hpp"

namespace tagger {

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool CsvReader::AtLineEnd() const {
  return pos_ == text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r';
}

void CsvReader::LineEnd() {
  if (pos_ == text_.size()) return;
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
}

bool CsvReader::Next(CsvRow& row) {
  while (pos_ < text_.size() && AtLineEnd()) LineEnd();
  if (pos_ == text_.size()) return false;
  row.line = line_;
  row.faults.clear();
  std::size_t n = 0;
  for (bool last = false; !last; ++n) {
    if (n == row.fields.size()) row.fields.emplace_back();
    row.fields[n].clear();
    last = Field(row.fields[n], static_cast<int>(n), row);
  }
  row.fields.resize(n);
  LineEnd();
  return true;
}

bool CsvReader::Field(std::string& out, int column, CsvRow& row) {
  if (pos_ < text_.size() && text_[pos_] == '"') {
    ++pos_;
    bool broken = false;
    for (;;) {
      const std::size_t q = text_.find_first_of("\"\r\n", pos_);
      if (q == std::string_view::npos) {
        out.append(text_.substr(pos_));
        pos_ = text_.size();
        row.faults.push_back({column, "a quoted field is not closed"});
        return true;
      }
      out.append(text_.substr(pos_, q - pos_));
      pos_ = q;
      if (text_[q] != '"') {
        // Read on to the closing quote, so the rows after it stay in step.
        if (!broken) row.faults.push_back({column, "a line break inside the field"});
        broken = true;
        LineEnd();
        continue;
      }
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        out += '"';
        ++pos_;
        continue;
      }
      break;
    }
    if (!AtLineEnd() && text_[pos_] != ',') {
      row.faults.push_back({column, "text after the closing quote"});
      while (!AtLineEnd() && text_[pos_] != ',') ++pos_;
    }
  } else {
    const std::size_t end = text_.find_first_of(",\r\n", pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    out.append(text_.substr(pos_, stop - pos_));
    pos_ = stop;
  }
  if (AtLineEnd()) return true;
  ++pos_;  // the comma
  return false;
}

void AppendCsvField(std::string& out, std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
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
