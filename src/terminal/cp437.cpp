// SPDX-License-Identifier: MIT
// The code page 437 glyph table and the conversions between UTF-8 screen texts
// and code page 437 bytes.
#include "terminal/cp437.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/utf8.hpp"

namespace tagger {
namespace {

// Index = byte. Control codes show as the PC's glyphs, not as controls.
constexpr std::u32string_view kGlyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(kGlyphs.size() == 256);

// Unicode to code page 437, sorted by code point for a binary search: 255
// entries in read-only memory, where a flat table of the basic plane would be
// 128 KiB of the process's own memory. Of two bytes with one glyph, the lower
// is found first; 255, drawn as a blank, is the no-break space.
struct Reverse {
  char32_t ch;
  std::uint8_t byte;
};
constexpr auto kReverse = [] {
  std::array<Reverse, 255> r{};
  for (int b = 1; b < 256; ++b) r[b - 1] = {kGlyphs[b], static_cast<std::uint8_t>(b)};
  r[254].ch = 0x00a0;
  std::sort(r.begin(), r.end(), [](const Reverse& x, const Reverse& y) {
    return x.ch != y.ch ? x.ch < y.ch : x.byte < y.byte;
  });
  return r;
}();

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Cp437Glyph(std::uint8_t byte) { return kGlyphs[byte]; }

int Cp437FromUnicode(char32_t c) {
  if (c < 0x80 && c >= 0x20) return static_cast<int>(c);
  const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                    [](const Reverse& r, char32_t x) { return r.ch < x; });
  return it != kReverse.end() && it->ch == c ? it->byte : -1;
}

std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80 && utf8[i] >= 0x20) {
      out += utf8[i++];
      continue;
    }
    const long c = DecodeUtf8(utf8, i);
    int b = c < 0 ? -1 : Cp437FromUnicode(static_cast<char32_t>(c));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) AppendUtf8(out, kGlyphs[b]);
  return out;
}

}  // namespace tagger
