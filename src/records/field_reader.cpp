// SPDX-License-Identifier: MIT
// The record grammar read a field at a time; the search for the byte that ends
// a field runs sixteen bytes a step where the processor has SSE2.
#include "records/field_reader.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagger {
namespace {

// The first of `a`, CR and LF in [p, end), or end.
const char* FindEnd(const char* p, const char* end, char a) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i x;
    std::memcpy(&x, p, sizeof x);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, cr)),
                                     _mm_cmpeq_epi8(x, lf));
    if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(mask);
  }
#endif
  for (; p != end; ++p)
    if (*p == a || *p == '\r' || *p == '\n') return p;
  return end;
}

}  // namespace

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

int FieldReader::ScanTo(std::string& out, char a) {
  for (;;) {
    if (pos_ == len_ && Peek() < 0) return -1;
    const char* begin = buf_ + pos_;
    const char* end = buf_ + len_;
    const char* p = FindEnd(begin, end, a);
    out.append(begin, p);
    pos_ = static_cast<std::size_t>(p - buf_);
    if (p != end) return static_cast<unsigned char>(*p);
  }
}

// Consumes the comma or line end that ends a field (and a LF after a CR).
void FieldReader::EndOfField() {
  const int c = Get();
  if (c < 0) {
    if (ending_ != Ending::kEndInQuotes) ending_ = Ending::kEndOfData;
    return;
  }
  ending_ = c == ',' ? Ending::kComma : Ending::kLineEnd;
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

std::string FieldReader::ReadField() {
  std::string field;
  ReadField(field);
  return field;
}

void FieldReader::ReadField(std::string& field) {
  // The usual field, a quoted one followed by a comma or CR LF, whole in the
  // buffer: found with one search and taken in one copy.
  if (pos_ < len_ && buf_[pos_] == '"') {
    const char* begin = buf_ + pos_ + 1;
    const char* end = buf_ + len_;
    const char* q = FindEnd(begin, end, '"');
    if (end - q >= 3 && *q == '"') {
      if (q[1] == ',') {
        field.assign(begin, q);
        pos_ = static_cast<std::size_t>(q + 2 - buf_);
        ending_ = Ending::kComma;
        return;
      }
      if (q[1] == '\r' && q[2] == '\n') {
        field.assign(begin, q);
        pos_ = static_cast<std::size_t>(q + 3 - buf_);
        ending_ = Ending::kLineEnd;
        return;
      }
    }
  }
  field.clear();
  if (AtEnd()) return;
  ending_ = Ending::kEndOfData;
  if (Peek() == '"') {
    Get();
    const int c = ScanTo(field, '"');
    if (c == '"') {
      Get();
      // Pass over anything between the closing quote and the comma or line end.
      std::string passed;
      ScanTo(passed, ',');
    } else if (c < 0) {
      ending_ = Ending::kEndInQuotes;
    }
  } else {
    ScanTo(field, ',');
    while (!field.empty() && field.back() == ' ') field.pop_back();
  }
  EndOfField();
}

}  // namespace tagger
