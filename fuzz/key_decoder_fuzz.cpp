// SPDX-License-Identifier: MIT
// Feeds arbitrary reads (function-key codes and typed characters, any int) to the
// key decoder. Whatever it returns must be a key the PC keyboard gives: never a
// lone 0, a character 1-255 or an extended key of a known scan code; function
// keys give extended keys, Enter or Backspace; typed ASCII passes through except
// LF (Enter) and DEL (Backspace); typed text above ASCII becomes the code page
// 437 byte that shows that very character, or the key of a character it lacks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>

#include "terminal/cp437.hpp"
#include "terminal/key_decoder.hpp"

namespace {

[[noreturn]] void Fail() { __builtin_trap(); }

const std::set<int> kScans{15, 59, 60, 61, 62, 63, 64, 65, 66, 67,  68, 71,
                           72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134};

void Check(bool function_key, int code) {
  std::optional<tagger::Key> got = tagger::DecodeKey(function_key, code);
  if (got != tagger::DecodeKey(function_key, code)) Fail();  // pure
  if (!got) return;
  const tagger::Key k = *got;
  if (k == tagger::key::kNoCharacter) {
    // Typed text that no field can take: never a function key nor ASCII, and
    // nothing code page 437 shows as a character above 127.
    if (function_key || (code > 0 && code < 128)) Fail();
    if (code > 0 && tagger::Cp437FromUnicode(static_cast<char32_t>(code)) >= 128) Fail();
    return;
  }
  if (k <= 0 || k >= 2 * tagger::key::kExtended) Fail();
  if (tagger::key::IsExtended(k)) {
    if (!function_key || !kScans.count(k - tagger::key::kExtended)) Fail();
    return;
  }
  if (function_key) {
    if (k != tagger::key::kEnter && k != tagger::key::kBackspace) Fail();
    return;
  }
  if (code > 0 && code < 128) {
    const int want = code == '\n'  ? tagger::key::kEnter
                     : code == 127 ? tagger::key::kBackspace
                                   : code;
    if (k != want) Fail();
    return;
  }
  // Above ASCII: a code page 437 character above 127 that shows as what was typed.
  if (k < 128 || k > 255) Fail();
  // 255 shows blank; it is what a no-break space is typed as.
  const char32_t shown = k == 255 ? U'\u00a0' : tagger::Cp437Glyph(static_cast<std::uint8_t>(k));
  if (shown != static_cast<char32_t>(code)) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0) {
    const std::uint8_t form = in.ConsumeIntegral<std::uint8_t>();
    const bool function_key = form & 1;
    int code;
    switch (form >> 1 & 3) {
      case 0:  // a curses function-key code or an ASCII character
        code = in.ConsumeIntegralInRange<int>(0, 0777);
        break;
      case 1:  // a byte (a locale that is not UTF-8) or the Latin-1 range
        code = in.ConsumeIntegral<std::uint8_t>();
        break;
      case 2:  // anywhere in Unicode and a little past it
        code = in.ConsumeIntegralInRange<int>(0, 0x11FFFF);
        break;
      default:  // any int at all
        code = in.ConsumeIntegral<int>();
        break;
    }
    Check(function_key, code);
  }
  return 0;
}
