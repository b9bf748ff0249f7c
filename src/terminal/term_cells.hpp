// SPDX-License-Identifier: MIT
// How a cell of the screen looks on a real terminal: which glyph to send for its
// code page 437 byte and which colours and attributes to paint it in. Plain values
// only; the output layer (TermPainter) turns them into the terminal's own strings.
#pragma once

#include <cstdint>

namespace tagger {

// What to send for one cell.
struct TermGlyph {
  enum class Kind {
    kUnicode,  // `ch` is a Unicode character (UTF-8 terminals)
    kAcs,      // `ch` is the letter of a line-drawing character in the terminal's
               // alternate character set ('q' horizontal line, 'l' top-left corner ...)
    kAscii,    // `ch` is a printable ASCII character
    kLocal,    // `ch` is a byte of the locale's own single-byte character set
               // (0xA0-0xFF: ß is 0xDF in Latin-1)
  };
  Kind kind;
  char32_t ch;
  bool operator==(const TermGlyph&) const = default;
};

// The glyph for a code page 437 byte. With `utf8` every byte has its own glyph;
// without, lines, blocks and arrows go through the alternate character set and
// every other glyph becomes an ASCII look-alike. Never a control character.
TermGlyph CellGlyph(std::uint8_t byte, bool utf8);

// The glyph for a byte on a terminal in a single-byte locale other than UTF-8:
// the locale's own character where it has the byte's glyph (`local` is that
// character's byte in the locale, -1 where it has none), else CellGlyph's
// look-alike. Lines, blocks and arrows stay in the alternate character set,
// and a local byte below 0xA0 (a C1 control in the ISO 8859 sets) is never sent.
TermGlyph LocaleGlyph(std::uint8_t byte, int local);

// What the terminal can do with colours.
enum class ColorMode {
  kMono,     // no colours: attributes only
  kColor8,   // 8 colours, 64 pairs: bright foregrounds are bold
  kColor16,  // 16 colours and at least 129 pairs
};

// Picks the mode from the terminal's has_colors(), COLORS and COLOR_PAIRS.
ColorMode ChooseColorMode(bool has_colors, int colors, int pairs);

// How a foreground (0-15) on a background (0-7) is painted.
struct CellStyle {
  int pair = 0;  // colour pair number; pair 0 is the terminal's white on black
  int fg = 7;    // terminal colour numbers of the pair (ANSI order: 0 black,
  int bg = 0;    // 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white)
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool operator==(const CellStyle&) const = default;
};

// Colour modes: the PC's colours 0-7 (black, blue, green, cyan, red, magenta,
// brown, light grey) in terminal numbering; bright foregrounds 8-15 are colours
// 8-15 with 16 colours, else bold. On 8 colours pair 0 (white on black, which
// cannot be changed) serves PC 7 on 0 and every other combination has its own
// pair below 64.
// Monochrome: a light grey background shows reversed (menus and bars stay apart:
// the menu's 0 on 7 is reversed, its bar 7 on 0 is not, a prompt's 0 on 3 is
// plain and its bar 0 on 7 reversed), bright foregrounds are bold, and a coloured
// letter on grey (a hot letter) is underlined. Pair 0 throughout.
CellStyle StyleFor(int fg, int bg, ColorMode mode);

// The number of pair numbers StyleFor can give in a mode (pair numbers are below it).
int PairsUsed(ColorMode mode);

}  // namespace tagger
