// SPDX-License-Identifier: MIT
// What each screen byte and colour becomes on a real terminal.
#include "terminal/term_cells.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include <clocale>
#include <cwchar>
#include <set>
#include <utility>

#include "terminal/cp437.hpp"

namespace tagger {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// No byte of a record may drive the terminal: every one of the 256 shows as a
// glyph in both modes, and the ACS letters are ones the alternate set defines.
TEST(CellGlyph, NoByteIsSentAsAControlCharacter) {
  const std::u32string_view acs_letters = U"qxlkmjtuvwn0ah+,-.";
  for (int b = 0; b < 256; ++b) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << "byte " << b << (utf8 ? " utf8" : " ascii"));
      TermGlyph g = CellGlyph(static_cast<std::uint8_t>(b), utf8);
      EXPECT_FALSE(IsControl(g.ch));
      if (g.kind == TermGlyph::Kind::kAcs) {
        EXPECT_NE(acs_letters.find(g.ch), std::u32string_view::npos);
      } else if (!utf8) {
        EXPECT_EQ(g.kind, TermGlyph::Kind::kAscii);
        EXPECT_LT(g.ch, 0x7fu);
      }
    }
  }
}

TEST(CellGlyph, Table) {
  using K = TermGlyph::Kind;
  const struct {
    int byte;
    bool utf8;
    TermGlyph want;
  } cases[] = {
      {0, true, {K::kAscii, U' '}},     {255, true, {K::kAscii, U' '}},
      {27, true, {K::kUnicode, U'←'}},  {16, true, {K::kUnicode, U'►'}},
      {127, true, {K::kUnicode, U'⌂'}}, {130, true, {K::kUnicode, U'é'}},
      {'A', false, {K::kAscii, U'A'}},  {196, false, {K::kAcs, U'q'}},
      {179, false, {K::kAcs, U'x'}},    {218, false, {K::kAcs, U'l'}},
      {201, false, {K::kAcs, U'l'}},    {205, false, {K::kAcs, U'q'}},    // ╔ ═ as single lines
      {16, false, {K::kAcs, U'+'}},     {240, false, {K::kAscii, U'='}},  // ► ≡
      {174, false, {K::kAscii, U'<'}},  {175, false, {K::kAscii, U'>'}},  // « »
      {127, false, {K::kAscii, U'^'}},  {130, false, {K::kAscii, U'e'}},  // ⌂ é
      {27, false, {K::kAcs, U','}},     {0, false, {K::kAscii, U' '}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellGlyph(static_cast<std::uint8_t>(c.byte), c.utf8), c.want) << "byte " << c.byte;
}

// In a single-byte locale the locale's own character stands where it has the
// glyph (Latin-1 bytes given here); lines keep the alternate set, ASCII stays,
// and no byte below 0xA0 goes out as the locale's.
TEST(LocaleGlyph, TheLocalesOwnCharacterWhereItHasOne) {
  using K = TermGlyph::Kind;
  const struct {
    int byte;
    int local;
    TermGlyph want;
  } cases[] = {
      {225, 0xDF, {K::kLocal, 0xDF}},  // ß
      {148, 0xF6, {K::kLocal, 0xF6}},  // ö
      {174, 0xAB, {K::kLocal, 0xAB}},  // «
      {248, 0xB0, {K::kLocal, 0xB0}},  // °
      {130, -1, {K::kAscii, U'e'}},    // é where the locale lacks it
      {240, -1, {K::kAscii, U'='}},    // ≡: Latin-1 has none
      {196, 0xC4, {K::kAcs, U'q'}},    // a line stays a line
      {'A', 0x41, {K::kAscii, U'A'}}, {0, 0xA0, {K::kAscii, U' '}},
      {255, 0xA0, {K::kAscii, U' '}}, {130, 0x82, {K::kAscii, U'e'}},  // a C1 control in ISO 8859
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocaleGlyph(static_cast<std::uint8_t>(c.byte), c.local), c.want) << "byte " << c.byte;
}

// ncurses treats a glyph the locale calls two columns (or none) wide as such and
// shifts the rest of the row; the backend falls back for those, and there should
// be none in a UTF-8 locale.
TEST(CellGlyph, EveryUnicodeGlyphIsOneColumnWide) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 1; b < 255; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(CellGlyph(static_cast<std::uint8_t>(b), true).ch)), 1)
        << "byte " << b;
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(ColorMode, ChosenFromTheTerminal) {
  EXPECT_EQ(ChooseColorMode(false, 0, 0), ColorMode::kMono);    // vt220
  EXPECT_EQ(ChooseColorMode(true, 8, 64), ColorMode::kColor8);  // xterm, linux
  EXPECT_EQ(ChooseColorMode(true, 256, 65536), ColorMode::kColor16);
  EXPECT_EQ(ChooseColorMode(true, 16, 64), ColorMode::kColor8);  // too few pairs for 16
  EXPECT_EQ(ChooseColorMode(true, 8, 8), ColorMode::kMono);
}

// Every combination the program can ask for gets a pair of its own, within the
// terminal's pairs, with the right colours; pair 0 (fixed white on black) only
// where that is what was asked.
TEST(StyleFor, EveryCombinationHasItsOwnPair) {
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (ColorMode mode : {ColorMode::kColor8, ColorMode::kColor16}) {
    std::set<int> seen;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        SCOPED_TRACE(testing::Message() << fg << "/" << bg);
        CellStyle st = StyleFor(fg, bg, mode);
        EXPECT_GE(st.pair, 0);
        EXPECT_LT(st.pair, PairsUsed(mode));
        EXPECT_EQ(st.bg, ansi[bg]);
        if (mode == ColorMode::kColor16) {
          EXPECT_EQ(st.fg, ansi[fg & 7] + (fg >= 8 ? 8 : 0));
          EXPECT_FALSE(st.bold);
          EXPECT_TRUE(seen.insert(st.pair).second);
          EXPECT_NE(st.pair, 0);
        } else {
          EXPECT_EQ(st.fg, ansi[fg & 7]);
          EXPECT_EQ(st.bold, fg >= 8);
          if (fg < 8) {
            EXPECT_TRUE(seen.insert(st.pair).second);
          }
          EXPECT_EQ(st.pair == 0, (fg & 7) == 7 && bg == 0);
        }
      }
    }
  }
}

// Without colours the menus still show where the bar is.
TEST(StyleFor, MonochromeKeepsBarsApart) {
  const struct {
    const char* what;
    std::pair<int, int> item, bar;
  } cases[] = {
      {"main menu", {0, 7}, {7, 0}},
      {"prompt", {0, 3}, {0, 7}},
      {"red question", {15, 4}, {0, 7}},
  };
  for (const auto& c : cases) {
    CellStyle item = StyleFor(c.item.first, c.item.second, ColorMode::kMono);
    CellStyle bar = StyleFor(c.bar.first, c.bar.second, ColorMode::kMono);
    EXPECT_NE(item.reverse, bar.reverse) << c.what;
    EXPECT_EQ(item.pair, 0);
  }
  EXPECT_TRUE(StyleFor(4, 7, ColorMode::kMono).underline);  // hot letter
  EXPECT_TRUE(StyleFor(15, 4, ColorMode::kMono).bold);
  // A red question's answer letter differs from the question's text.
  const CellStyle letter = StyleFor(14, 4, ColorMode::kMono);
  const CellStyle text = StyleFor(15, 4, ColorMode::kMono);
  EXPECT_NE(std::tuple(letter.bold, letter.underline, letter.reverse),
            std::tuple(text.bold, text.underline, text.reverse));
}

}  // namespace
}  // namespace tagger
