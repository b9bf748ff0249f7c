// SPDX-License-Identifier: MIT
// The screen of cells and the code page it holds: writes clipped to the grid,
// where the cursor goes, colours, and the conversions between code page 437 and
// the UTF-8 the code and the terminal use.
#include "terminal/screen.hpp"

#include <gtest/gtest.h>

#include "terminal/cp437.hpp"

namespace tagger {
namespace {

struct PutCase {
  const char* name;
  int row, col;
  std::string text;
  int changed_row;       // 0: nothing written
  std::string row_text;  // the whole of that row afterwards, right blanks trimmed
  int cursor_row;        // afterwards; the column is always 1
};

std::string Trimmed(const Screen& s, int row) {
  std::string t = s.RowText(row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(Screen, PutIsClippedToTheGridAndNeverScrolls) {
  const PutCase cases[] = {
      {"Inside", 3, 5, "abc", 3, "    abc", 4},
      {"ClippedAtColumn80", 2, 78, "abcdef", 2, std::string(77, ' ') + "abc", 3},
      {"StartsLeftOfColumn1", 2, -1, "abcdef", 2, "cdef", 3},  // a at -1, b at 0
      {"StartsPastColumn80", 2, 81, "abc", 0, "", 3},
      {"LastRowStaysPut", 25, 1, "end", 25, "end", 25},
      {"RowAboveTheGrid", 0, 1, "x", 0, "", 1},
      {"RowBelowTheGrid", 26, 1, "x", 0, "", 25},
  };
  for (const PutCase& c : cases) {
    Screen s;
    s.Color(14, 1);
    s.Put(c.row, c.col, c.text);
    for (int r = 1; r <= Screen::kRows; ++r)
      EXPECT_EQ(Trimmed(s, r), r == c.changed_row ? c.row_text : "") << c.name << " row " << r;
    EXPECT_EQ(s.CursorRow(), c.cursor_row) << c.name;
    EXPECT_EQ(s.CursorCol(), 1) << c.name;
  }
}

TEST(Screen, WritesTakeTheCurrentColoursAndCellsKeepThem) {
  Screen s;
  s.Color(31, 12);  // masked to 15 on 4: the PC has 16 foregrounds and 8 backgrounds
  EXPECT_EQ(s.Fg(), 15);
  EXPECT_EQ(s.Bg(), 4);
  s.Put(1, 1, "ab");
  s.Color(2, 3);
  s.Put(1, 2, "\xb3");  // │, over the b
  EXPECT_EQ(s.At(1, 1), (Cell{'a', 15, 4}));
  EXPECT_EQ(s.At(1, 2), (Cell{0xb3, 2, 3}));
  EXPECT_EQ(s.At(1, 3), Cell{});  // never written: blank, 7 on 0
  EXPECT_EQ(s.RowText(1, 1, 3), "a│ ");
  // Outside the grid a read gives a blank cell, it does not fault.
  EXPECT_EQ(s.At(0, 1), Cell{});
  EXPECT_EQ(s.At(26, 81), Cell{});
}

TEST(Screen, ClsLocateAndTheCursor) {
  Screen s;
  s.Put(5, 5, "text");
  s.Color(1, 1);
  s.Cls();
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) ASSERT_EQ(s.At(r, c), (Cell{' ', 1, 1}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
  s.Locate(12, 40);
  s.Locate(0, 90);  // out of range: each coordinate that is off is ignored
  EXPECT_EQ(s.CursorRow(), 12);
  EXPECT_EQ(s.CursorCol(), 40);
  s.Locate(30, 2);
  EXPECT_EQ(s.CursorRow(), 12);
  EXPECT_EQ(s.CursorCol(), 2);
  s.HideCursor();
  EXPECT_FALSE(s.CursorVisible());
  s.ShowCursor();
  EXPECT_TRUE(s.CursorVisible());
}

TEST(Screen, EveryChangeMovesTheGeneration) {
  Screen s;
  const std::function<void(Screen&)> changes[] = {
      [](Screen& s) { s.Put(1, 1, "x"); }, [](Screen& s) { s.Print(1, 1, "►"); },
      [](Screen& s) { s.Cls(); },          [](Screen& s) { s.Locate(2, 2); },
      [](Screen& s) { s.HideCursor(); },   [](Screen& s) { s.ShowCursor(); },
      [](Screen& s) { s.Border(3); },
  };
  for (const auto& change : changes) {
    const std::uint64_t before = s.Generation();
    change(s);
    EXPECT_GT(s.Generation(), before);
  }
  // Reading changes nothing.
  const std::uint64_t before = s.Generation();
  (void)s.RowText(1);
  (void)s.At(1, 1);
  EXPECT_EQ(s.Generation(), before);
}

TEST(Cp437, GlyphsOfTheBytesTheProgramShows) {
  const std::pair<std::uint8_t, char32_t> glyphs[] = {
      {0, U' '},   {1, U'☺'},   {16, U'►'},  {32, U' '},  {'A', U'A'}, {127, U'⌂'}, {128, U'Ç'},
      {130, U'é'}, {174, U'«'}, {175, U'»'}, {179, U'│'}, {180, U'┤'}, {191, U'┐'}, {192, U'└'},
      {195, U'├'}, {196, U'─'}, {217, U'┘'}, {218, U'┌'}, {240, U'≡'}, {255, U' '},
  };
  for (auto [byte, glyph] : glyphs) EXPECT_EQ(Cp437Glyph(byte), glyph) << int(byte);
}

TEST(Cp437, EveryByteButTheBlanksRoundTrips) {
  for (int b = 1; b < 255; ++b) {
    if (b == 32) continue;
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);
  EXPECT_EQ(Cp437FromUnicode(U'\u00a0'), 255);  // the no-break space
  EXPECT_EQ(Cp437FromUnicode(U'€'), -1);
  EXPECT_EQ(Cp437FromUnicode(U'\x1f'), -1);
}

TEST(Cp437, ScreenTextsBothWays) {
  EXPECT_EQ(Cp437("┌─┐ é ► ≡"), "\xda\xc4\xbf \x82 \x10 \xf0");
  EXPECT_EQ(Cp437("a€b"), "a?b");  // the code page lacks it
  EXPECT_EQ(Cp437(""), "");
  EXPECT_EQ(Cp437ToUtf8("\xda\xc4\xbf \x82 \x10 \xf0"), "┌─┐ é ► ≡");
  const std::string box = "│ Personal             │";
  EXPECT_EQ(Cp437ToUtf8(Cp437(box)), box);
}

// The screen reads UTF-8 with the decoder the list commands use: what is not a
// character (an overlong form, a surrogate, a cut sequence) is '?' a byte.
TEST(Cp437, MalformedUtf8IsAQuestionMarkEachByte) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\xC0\xAF"
       "b",
       "a??b"},
      {"\xE0\x80\xAF", "???"},
      {"\xF0\x80\x80\xAF", "????"},
      {"\xED\xA0\x80", "???"},
      {"\xF4\x90\x80\x80", "????"},
      {"\xC3", "?"},
      {"\xC3\xA9", "\x82"},
  };
  for (const auto& [utf8, shown] : cases) EXPECT_EQ(Cp437(utf8), shown) << utf8;
}

}  // namespace
}  // namespace tagger
