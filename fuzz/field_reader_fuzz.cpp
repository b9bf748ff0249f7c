// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the record reader: it must never crash, hang or read
// past its data, and every field must be a substring-free copy of input bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/field_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  // Refill in odd sizes so buffer boundaries fall everywhere.
  std::size_t step = size ? data[0] % 7 + 1 : 1;
  tagger::FieldReader reader([&](char* buf, std::size_t cap) -> ssize_t {
    std::size_t n = std::min({step, cap, size - pos});
    std::memcpy(buf, data + pos, n);
    pos += n;
    return static_cast<ssize_t>(n);
  });
  std::size_t total = 0;
  int records = 0;
  while (!reader.AtEnd()) {
    for (int i = 0; i < 7; ++i) {
      std::string f = reader.ReadField();
      total += f.size();
      if (f.find('\r') != std::string::npos || f.find('\n') != std::string::npos) __builtin_trap();
    }
    if (++records > static_cast<int>(size) + 1) __builtin_trap();  // no progress
  }
  if (total > size) __builtin_trap();
  return 0;
}
