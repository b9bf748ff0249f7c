// SPDX-License-Identifier: MIT
// Code page 437: the screen's character set. Screen texts are written in the
// code as UTF-8 and converted here; record fields are code page 437 bytes already.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tagger {

// The glyph a code page 437 byte shows as. 0 and 255 show blank.
char32_t Cp437Glyph(std::uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when it has none.
int Cp437FromUnicode(char32_t c);

// Converts a UTF-8 screen text to code page 437 bytes; characters that the code
// page lacks become '?'.
std::string Cp437(std::string_view utf8);

// Appends the UTF-8 encoding of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

// Converts code page 437 bytes to UTF-8 glyphs (for tests and text captures).
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tagger
