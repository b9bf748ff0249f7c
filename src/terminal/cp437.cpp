// SPDX-License-Identifier: MIT
#include "terminal/cp437.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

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
    char32_t c = DecodeUtf8(utf8, i);
    int b = Cp437FromUnicode(c);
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
