// SPDX-License-Identifier: MIT
// The one UTF-8 decoder of the program and the list commands: strict, so a
// byte sequence means one character or none (no overlong forms, surrogates or
// code points past U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>

namespace tagger {

// Decodes the character at s[i] and moves i past it. A byte that does not
// begin a well-formed character (a stray continuation byte, a lead byte
// without all its continuations, an overlong form, a surrogate, a code point
// past U+10FFFF) gives -1 and moves i past that one byte only.
inline long DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  const std::size_t extra = b >= 0xC2 && b <= 0xDF   ? 1
                            : b >= 0xE0 && b <= 0xEF ? 2
                            : b >= 0xF0 && b <= 0xF4 ? 3
                                                     : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return -1;
  }
  long c = b & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    c = (c << 6) | (t & 0x3F);
  }
  constexpr long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += extra + 1;
  return c;
}

// True when all of `s` is well-formed UTF-8.
inline bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (DecodeUtf8(s, i) < 0) return false;
  }
  return true;
}

}  // namespace tagger
