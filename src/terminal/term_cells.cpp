// SPDX-License-Identifier: MIT
// The glyph, colours and attributes of each cell on a real terminal, by its
// character set and colour mode.
#include "terminal/term_cells.hpp"

#include <string_view>

#include "terminal/cp437.hpp"

namespace tagger {
namespace {

// ASCII look-alikes for every byte, for terminals without UTF-8 (lines, blocks
// and arrows use the alternate character set instead where it has them).
constexpr std::string_view kAscii =
    " oo****.#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>:##|++++++|+++++"
    "++++-++++++++=+++++++++++++#_##-"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(kAscii.size() == 256);

// Bytes 176-223 (shades, lines, blocks) in the alternate character set. Double
// and mixed lines have no ACS form: they become the single line of the same shape.
constexpr std::string_view kAcsLines = "aa0xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
static_assert(kAcsLines.size() == 48);

// The arrows that have an ACS form; ncurses shows '>' '<' '^' 'v' where the
// terminal lacks them.
char AcsArrow(std::uint8_t byte) {
  switch (byte) {
    case 16:
    case 26:
      return '+';  // ► →
    case 17:
    case 27:
      return ',';  // ◄ ←
    case 24:
    case 30:
      return '-';  // ↑ ▲
    case 25:
    case 31:
      return '.';  // ↓ ▼
    default:
      return 0;
  }
}

// PC colour number to terminal (ANSI) colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TermGlyph CellGlyph(std::uint8_t byte, bool utf8) {
  using K = TermGlyph::Kind;
  if (byte == 0 || byte == 255) return {K::kAscii, U' '};
  if (utf8) return {K::kUnicode, Cp437Glyph(byte)};
  if (byte >= 32 && byte < 127) return {K::kAscii, byte};
  if (byte >= 176 && byte <= 223) return {K::kAcs, static_cast<char32_t>(kAcsLines[byte - 176])};
  if (char a = AcsArrow(byte)) return {K::kAcs, static_cast<char32_t>(a)};
  return {K::kAscii, static_cast<char32_t>(kAscii[byte])};
}

TermGlyph LocaleGlyph(std::uint8_t byte, int local) {
  TermGlyph g = CellGlyph(byte, false);
  // ASCII stays ASCII; only a look-alike gives way to the real character.
  if (g.kind != TermGlyph::Kind::kAscii || (byte >= 32 && byte < 127) || g.ch == U' ') return g;
  if (local < 0xA0 || local > 0xFF) return g;
  return {TermGlyph::Kind::kLocal, static_cast<char32_t>(local)};
}

ColorMode ChooseColorMode(bool has_colors, int colors, int pairs) {
  if (!has_colors || colors < 8) return ColorMode::kMono;
  if (colors >= 16 && pairs >= PairsUsed(ColorMode::kColor16)) return ColorMode::kColor16;
  if (pairs >= PairsUsed(ColorMode::kColor8)) return ColorMode::kColor8;
  return ColorMode::kMono;
}

int PairsUsed(ColorMode mode) {
  switch (mode) {
    case ColorMode::kColor16:
      return 1 + 16 * 8;
    case ColorMode::kColor8:
      return 64;
    case ColorMode::kMono:
      break;
  }
  return 1;
}

CellStyle StyleFor(int fg, int bg, ColorMode mode) {
  fg &= 15;
  bg &= 7;
  CellStyle st;
  switch (mode) {
    case ColorMode::kColor16:
      st.pair = 1 + fg + 16 * bg;
      st.fg = (fg >= 8 ? 8 : 0) + kAnsi[fg & 7];
      st.bg = kAnsi[bg];
      break;
    case ColorMode::kColor8:
      // 7 - fg puts light grey on black at pair 0, the one pair that is fixed.
      st.pair = 8 * bg + (7 - (fg & 7));
      st.fg = kAnsi[fg & 7];
      st.bg = kAnsi[bg];
      st.bold = fg >= 8;
      break;
    case ColorMode::kMono:
      st.reverse = bg == 7;
      st.bold = fg >= 8;
      // Letters that colour alone sets apart: hot letters on grey, and the
      // yellow answer letters of the red questions.
      st.underline = (bg == 7 && (fg & 7) != 0 && (fg & 7) != 7) || fg == 14;
      break;
  }
  return st;
}

}  // namespace tagger
