// SPDX-License-Identifier: MIT
#include "records/field_reader.hpp"

namespace tagger {

int FieldReader::Peek() {
  if (pos_ < len_) return static_cast<unsigned char>(buf_[pos_]);
  if (eof_) return -1;
  ssize_t n = refill_(buf_, sizeof buf_);
  if (n <= 0) {
    if (n < 0) error_ = static_cast<int>(-n);
    eof_ = true;
    len_ = pos_ = 0;
    return -1;
  }
  len_ = static_cast<std::size_t>(n);
  pos_ = 0;
  return static_cast<unsigned char>(buf_[0]);
}

int FieldReader::Get() {
  int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

// Consumes the comma or line end that ends a field (and a LF after a CR).
void FieldReader::EndOfField() {
  int c = Get();
  if (c == '\r' && Peek() == '\n') Get();
}

bool FieldReader::AtEnd() {
  for (;;) {
    int c = Peek();
    if (c == ' ' || c == '\r' || c == '\n') {
      Get();
      continue;
    }
    return c < 0;
  }
}

// Appends bytes up to (not including) the first of the stop bytes, refilling
// as needed; returns that byte, or -1 at the end of the data.
std::string FieldReader::ReadField() {
  std::string field;
  ReadField(field);
  return field;
}

void FieldReader::ReadField(std::string& field) {
  field.clear();
  if (AtEnd()) return;
  if (Peek() == '"') {
    Get();
    int c = Scan(field, [](char ch) { return ch == '"' || ch == '\r' || ch == '\n'; });
    if (c == '"') Get();
    // Pass over anything between the closing quote and the comma or line end.
    Skip([](char ch) { return ch == ',' || ch == '\r' || ch == '\n'; });
  } else {
    Scan(field, [](char ch) { return ch == ',' || ch == '\r' || ch == '\n'; });
    while (!field.empty() && field.back() == ' ') field.pop_back();
  }
  EndOfField();
}

}  // namespace tagger
