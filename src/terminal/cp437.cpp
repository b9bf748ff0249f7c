// SPDX-License-Identifier: MIT
#include "terminal/cp437.hpp"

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

// Unicode (the basic plane) to code page 437, -1 where the code page has no
// glyph: a flat table, since every screen text goes through it.
const std::array<std::int16_t, 0x10000>& ReverseTable() {
  static const auto* table = [] {
    auto* t = new std::array<std::int16_t, 0x10000>;
    t->fill(-1);
    for (int b = 255; b >= 1; --b) (*t)[kGlyphs[b]] = static_cast<std::int16_t>(b);
    (*t)[U' '] = 32;
    (*t)[0x00a0] = 255;
    return t;
  }();
  return *table;
}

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
  return c < 0x10000 ? ReverseTable()[c] : -1;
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
