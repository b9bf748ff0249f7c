// SPDX-License-Identifier: MIT
// What the output layer sends for a change of the screen: only the change, in
// the fewest bytes the terminal's capabilities allow. (That the bytes draw the
// right screen on real terminal types is the replay test's part.)
#include "terminal/term_painter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tagger {
namespace {

// The capabilities of xterm-256color that the painter uses.
TermCaps Xterm() {
  TermCaps c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cub = "\x1b[%p1%dD";
  c.cuu = "\x1b[%p1%dA";
  c.cud = "\x1b[%p1%dB";
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cuu1 = "\x1b[A";
  c.cud1 = "\n";
  c.cr = "\r";
  c.home = "\x1b[H";
  c.clear = "\x1b[H\x1b[2J";
  c.el = "\x1b[K";
  c.ed = "\x1b[J";
  c.ech = "\x1b[%p1%dX";
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.op = "\x1b[39;49m";
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  for (char l : std::string("jklmnqtuvwx")) c.acs[static_cast<unsigned char>(l)] = l;
  c.bce = c.msgr = c.am = c.xenl = true;
  c.colors = 256;
  c.pairs = 65536;
  return c;
}

// A VT220: no colours.
TermCaps Vt220() {
  TermCaps c = Xterm();
  c.setaf = c.setab = c.op = c.hpa = c.vpa = "";
  c.sgr0 = "\x1b[m";
  c.colors = c.pairs = 0;
  c.bce = false;
  return c;
}

std::array<TermGlyph, 256> Utf8Glyphs() {
  std::array<TermGlyph, 256> g{};
  for (int b = 0; b < 256; ++b) g[b] = CellGlyph(static_cast<std::uint8_t>(b), true);
  return g;
}

struct Rig {
  explicit Rig(TermCaps caps, ColorMode mode = ColorMode::kColor16)
      : painter(std::move(caps), mode, Utf8Glyphs()) {}
  std::string Paint(int rows = 25, int cols = 80) {
    std::string out;
    painter.Paint(screen, rows, cols, out);
    return out;
  }
  TermPainter painter;
  Screen screen;
};

// The start of each case: a blue screen with one white line of text at the
// top, the cursor hidden after the text, painted once (it leaves the cursor at
// row 1, column 11 and white on blue in force).
void BlueScreen(Screen& s) {
  s.HideCursor();
  s.Color(15, 1);
  s.Cls();
  s.Put(1, 1, "0123456789");
  s.Locate(1, 11);
}

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The change that writes the cell after the text in other colours.
std::function<void(Screen&)> NextCellIn(int fg, int bg) {
  return [=](Screen& s) {
    s.Color(fg, bg);
    s.Put(1, 11, "A");
  };
}

// Each change ends with the way back to the hidden cursor's place after the text.
TEST(TermPainter, AChangeCostsOnlyItsOwnBytes) {
  const struct {
    const char* what;
    std::function<void(Screen&)> change;
    std::string want;
  } cases[] = {
      {"nothing changed", [](Screen&) {}, ""},
      {"a cell written again as it was", [](Screen& s) { s.Put(1, 5, "4"); }, ""},
      {"the next cell, in the colours in force", [](Screen& s) { s.Put(1, 11, "A"); }, "A\b"},
      {"two cells on, the unchanged ones sent again rather than moved over",
       [](Screen& s) { s.Put(1, 13, "A"); }, "  A\b\b\b"},
      {"further on the row: a relative move", [](Screen& s) { s.Put(1, 30, "A"); },
       "\x1b[19CA\x1b[20D"},
      {"one cell back: a backspace", [](Screen& s) { s.Put(1, 10, "A"); }, "\bA"},
      {"back to the row's start: CR", [](Screen& s) { s.Put(1, 1, "A"); }, "\rA\x1b[9C"},
      {"the start of the next row: newline and CR", [](Screen& s) { s.Put(2, 1, "A"); },
       "\n\rA\x1b[1;11H"},
      {"far away: an absolute move", [](Screen& s) { s.Put(20, 50, "A"); },
       "\x1b[20;50HA\x1b[1;11H"},
      {"a new foreground: only its half", NextCellIn(14, 1), "\x1b[93mA\b"},
      {"a new background: only its half", NextCellIn(15, 4), "\x1b[41mA\b"},
      {"both halves: one sequence", NextCellIn(0, 7), "\x1b[30;47mA\b"},
      {"a blank, then a letter in new colours: one sequence before the blank",
       [](Screen& s) {
         s.Color(0, 7);
         s.Put(1, 11, " A");
       },
       "\x1b[30;47m A\b\b"},
      {"the row's text cleared: erase to the end of the line",
       [](Screen& s) { s.Put(1, 1, "          "); }, "\r\x1b[K\x1b[10C"},
      {"a run of single lines: the alternate character set",
       [](Screen& s) { s.Print(1, 11, "────"); }, "\x1b(0qqqq\b\b\b\b"},
      {"a lone line: its UTF-8 glyph", [](Screen& s) { s.Print(1, 11, "│"); }, "\xe2\x94\x82\b"},
      {"the cursor shown at the end of the change",
       [](Screen& s) {
         s.Put(1, 11, "A");
         s.Locate(1, 12);
         s.ShowCursor();
       },
       "A\x1b[?12l\x1b[?25h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(Xterm());
    BlueScreen(rig.screen);
    EXPECT_FALSE(rig.Paint().empty());
    c.change(rig.screen);
    if (!rig.screen.CursorVisible()) rig.screen.Locate(1, 11);
    EXPECT_EQ(rig.Paint(), c.want);
  }
}

// Typing into a field: the letter alone, as the cursor moves on with it.
TEST(TermPainter, AKeystrokeAtTheCursorIsOneByte) {
  Rig rig(Xterm());
  BlueScreen(rig.screen);
  rig.screen.Color(0, 7);
  rig.screen.Put(5, 30, "__________");
  rig.screen.Locate(5, 30);
  rig.screen.ShowCursor();
  rig.Paint();
  for (int i = 0; i < 5; ++i) {
    rig.screen.Put(5, 30 + i, std::string(1, static_cast<char>('A' + i)));
    rig.screen.Locate(5, 31 + i);
    EXPECT_EQ(rig.Paint(), std::string(1, static_cast<char>('A' + i)));
  }
}

// Ranges of blanks: erased where the blank is what erasing leaves, written
// where it is not (a monochrome terminal's reverse video).
TEST(TermPainter, BlanksAreErasedOnlyWhereErasingGivesTheirLook) {
  Rig colour(Xterm());
  BlueScreen(colour.screen);
  colour.screen.Put(3, 1, std::string(80, 'x'));
  colour.screen.Locate(3, 1);  // the cursor rests at the row's start
  colour.Paint();
  colour.screen.Put(3, 1, std::string(30, ' '));
  colour.screen.Locate(3, 1);
  EXPECT_EQ(colour.Paint(), "\x1b[30X");

  // A colour terminal whose erase paints the default background (screen's
  // entry has no bce): the blue blanks are written.
  TermCaps no_bce = Xterm();
  no_bce.bce = false;
  Rig plain_erase(no_bce);
  BlueScreen(plain_erase.screen);
  plain_erase.screen.Put(3, 1, std::string(80, 'x'));
  plain_erase.screen.Locate(3, 1);
  plain_erase.Paint();
  plain_erase.screen.Put(3, 1, std::string(30, ' '));
  plain_erase.screen.Locate(3, 31);  // where the blanks end
  EXPECT_EQ(plain_erase.Paint(), std::string(30, ' '));

  Rig mono(Vt220(), ColorMode::kMono);
  mono.screen.HideCursor();
  mono.screen.Color(0, 7);  // reverse video
  mono.screen.Put(3, 1, std::string(80, 'x'));
  mono.screen.Locate(3, 1);
  mono.Paint();
  mono.screen.Put(3, 1, std::string(30, ' '));
  mono.screen.Locate(3, 31);  // where the blanks end
  EXPECT_EQ(mono.Paint(), std::string(30, ' '));
  // Plain blanks on a monochrome terminal: reverse off (which only sgr0 does), then erased.
  mono.screen.Color(7, 0);
  mono.screen.Put(3, 31, std::string(50, ' '));
  mono.screen.Locate(3, 31);
  EXPECT_EQ(mono.Paint(), "\x1b[m\x1b[K");
}

// Monochrome attributes: turning one off takes sgr0, and what stays on is
// sent again after it.
TEST(TermPainter, AnAttributeTurnedOffKeepsTheOthers) {
  Rig rig(Vt220(), ColorMode::kMono);
  rig.screen.HideCursor();
  rig.screen.Color(15, 7);  // bold and reverse
  rig.screen.Put(1, 1, "A");
  rig.screen.Locate(1, 2);  // the cursor rests after each letter
  rig.Paint();
  rig.screen.Color(15, 0);  // bold only
  rig.screen.Put(1, 2, "B");
  rig.screen.Locate(1, 3);
  EXPECT_EQ(rig.Paint(), "\x1b[0;1mB");  // one sequence for the change
  rig.screen.Put(1, 3, "C");
  rig.screen.Locate(1, 4);
  EXPECT_EQ(rig.Paint(), "C");
}

// A monochrome terminal: a reversed blank shows bold (a brighter bar), so
// bold is part of its look and a repaint gives it the same.
TEST(TermPainter, BoldCountsOnAReversedBlank) {
  Rig rig(Vt220(), ColorMode::kMono);
  const TermPainter& p = rig.painter;
  EXPECT_NE(p.LookOf(Cell{' ', 15, 7}), p.LookOf(Cell{' ', 0, 7}));
  EXPECT_EQ(p.LookOf(Cell{' ', 15, 0}), p.LookOf(Cell{' ', 0, 0}));  // not reversed: no show
  rig.screen.HideCursor();
  rig.screen.Color(15, 7);
  rig.screen.Put(1, 1, "A ");
  rig.screen.Color(0, 7);
  rig.screen.Put(1, 3, " ");
  rig.screen.Locate(1, 1);
  std::string first = rig.Paint();
  EXPECT_NE(first.find("\x1b[1;7mA \x1b[0;7m "), std::string::npos)
      << ::testing::PrintToString(first);
  rig.painter.Forget();
  EXPECT_EQ("\x1b[?25l" + rig.Paint(), first);
}

// The notice of a terminal too small for the screen goes on as many rows as
// its width needs, its numbers never cut.
TEST(TermPainter, TheTooSmallNoticeKeepsItsNumbersWhole) {
  const std::string pieces[] = {"Please", "make",    "the",    "terminal", "at",
                                "least",  "80 x 25", "(it is", "40 x 25)"};
  Rig rig(Xterm());
  std::string out;
  rig.painter.PaintNotice(pieces, 25, 40, out);
  EXPECT_EQ(out,
            "\x1b(B\x1b[m\x1b[H\x1b[2JPlease make the terminal at least\n\r"
            "80 x 25 (it is 40 x 25)\x1b[?25l");
  out.clear();
  rig.painter.PaintNotice(pieces, 25, 80, out);
  EXPECT_NE(out.find("at least 80 x 25 (it is 40 x 25)"), std::string::npos) << out;
}

// Around a larger terminal: the border colour is painted once, and a change
// of it repaints the border alone (erased to the end of each line and of the
// screen), not the screen.
TEST(TermPainter, TheBorderIsPaintedOnlyWhenItChanges) {
  Rig rig(Xterm());
  BlueScreen(rig.screen);
  rig.Paint(30, 100);
  EXPECT_EQ(rig.Paint(30, 100), "");
  rig.screen.Border(2);
  std::string border = rig.Paint(30, 100);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = border.find("\x1b[K", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 25u);
  EXPECT_TRUE(border.ends_with("\x1b[J\x1b[1;11H")) << border;  // the rows below, then back
  EXPECT_EQ(border.find("0123"), std::string::npos);
  EXPECT_EQ(rig.Paint(30, 100), "");
}

// Where the cursor's place is not known (after a row written to its last
// column), a terminal without cup is still driven: by vpa and hpa, or from
// home by counted moves, or by single steps where it has nothing else.
TEST(TermPainter, TheCursorIsPlacedWithoutCup) {
  const struct {
    const char* what;
    std::function<void(TermCaps&)> lacks;
    std::string move;  // to row 10, column 11 from an unknown place
  } cases[] = {
      {"cup", [](TermCaps&) {}, "\x1b[10;11H"},
      {"hpa and vpa", [](TermCaps& c) { c.cup.clear(); }, "\x1b[10d\x1b[11G"},
      {"home and counted moves", [](TermCaps& c) { c.cup = c.hpa = c.vpa = ""; },
       "\x1b[H\x1b[9B\x1b[10C"},
      {"home and single steps", [](TermCaps& c) { c.cup = c.hpa = c.vpa = c.cud = c.cuf = ""; },
       "\x1b[H" + std::string(9, '\n') + Repeated("\x1b[C", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TermCaps caps = Xterm();
    c.lacks(caps);
    EXPECT_EQ(TermPainter::CannotDraw(caps, ColorMode::kColor16), "");
    Rig rig(caps);
    BlueScreen(rig.screen);
    rig.Paint();
    rig.screen.Put(3, 1, std::string(80, 'x'));
    rig.screen.Locate(10, 11);
    EXPECT_EQ(rig.Paint(), "\n\n\r" + std::string(80, 'x') + c.move);
  }
  // A terminal that cannot place the cursor from anywhere, or clear, is refused.
  TermCaps none = Xterm();
  none.cup = none.hpa = none.vpa = none.home = none.clear = "";
  EXPECT_EQ(TermPainter::CannotDraw(none, ColorMode::kColor16),
            "cursor addressing (cup, or hpa and vpa, or home and cursor moves), clearing the "
            "screen (clear)");
}

// A terminal that scrolls when its bottom-right cell is written (am without
// xenl) gets that cell one column to the left, then the cell before it
// inserted in front; without a way to insert, the cell is left out.
TEST(TermPainter, TheBottomRightCellIsPaintedByInsertion) {
  const struct {
    const char* what;
    std::function<void(TermCaps&)> caps;
    std::string want;
  } cases[] = {
      {"ich1", [](TermCaps& c) { c.ich1 = "\x1b[@"; }, "\x1b[25;79HZ\b\x1b[@Y"},
      {"ich", [](TermCaps& c) { c.ich = "\x1b[%p1%d@"; }, "\x1b[25;79HZ\b\x1b[1@Y"},
      {"insert mode",
       [](TermCaps& c) {
         c.smir = "\x1b[4h";
         c.rmir = "\x1b[4l";
       },
       "\x1b[25;79HZ\b\x1b[4hY\x1b[4l"},
      {"no way to insert", [](TermCaps&) {}, "\x1b[25;79HY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TermCaps caps = Xterm();
    caps.xenl = false;
    c.caps(caps);
    Rig rig(caps);
    BlueScreen(rig.screen);
    rig.Paint();
    rig.screen.Put(25, 79, "YZ");
    rig.screen.Locate(1, 11);
    EXPECT_EQ(rig.Paint(), c.want + "\x1b[1;11H");
  }
}

// A hidden cursor goes where the screen puts it, also on a terminal that
// cannot hide it; an unchanged place costs nothing.
TEST(TermPainter, TheHiddenCursorRestsAtTheScreensPlace) {
  for (bool can_hide : {true, false}) {
    SCOPED_TRACE(can_hide ? "civis" : "no civis");
    TermCaps caps = Xterm();
    if (!can_hide) caps.civis.clear();
    Rig rig(caps);
    BlueScreen(rig.screen);
    std::string first = rig.Paint();
    EXPECT_EQ(first.find("\x1b[?25l") != std::string::npos, can_hide);
    rig.screen.Locate(12, 4);
    EXPECT_EQ(rig.Paint(), "\x1b[12;4H");
    rig.screen.Locate(12, 4);
    EXPECT_EQ(rig.Paint(), "");
  }
}

// After the terminal's contents are forgotten (a resize), everything is drawn
// again from a cleared screen; leaving puts plain attributes and the cursor back.
TEST(TermPainter, ForgetRedrawsAndLeaveRestores) {
  Rig rig(Xterm());
  BlueScreen(rig.screen);
  std::string first = rig.Paint();
  rig.painter.Forget();
  EXPECT_EQ("\x1b[?25l" + rig.Paint(), first);  // the cursor stays hidden
  std::string out;
  rig.painter.Leave(out);
  EXPECT_EQ(out, "\x1b(B\x1b[0;39;49m\x1b[?12l\x1b[?25h");
}

// Which terminals the painter refuses, and in what words: each row takes
// capabilities away from xterm's.
TEST(TermPainter, CapabilityTableOfWhatATerminalLacks) {
  const std::string kAddress = "cursor addressing (cup, or hpa and vpa, or home and cursor moves)";
  const std::string kClear = "clearing the screen (clear)";
  const std::string kReverse = "colours or reverse video (rev and sgr0)";
  struct Case {
    const char* name;
    std::function<void(TermCaps&)> without;
    ColorMode mode;
    std::string lacks;
  } cases[] = {
      {"xterm", [](TermCaps&) {}, ColorMode::kColor16, ""},
      {"no cup: vpa and hpa", [](TermCaps& c) { c.cup = ""; }, ColorMode::kColor16, ""},
      {"no cup, hpa: vpa, cr and cuf", [](TermCaps& c) { c.cup = c.hpa = ""; }, ColorMode::kColor16,
       ""},
      {"no cup, hpa, cuf: vpa, cr and cuf1", [](TermCaps& c) { c.cup = c.hpa = c.cuf = ""; },
       ColorMode::kColor16, ""},
      {"no cup, vpa: home, cud and cuf", [](TermCaps& c) { c.cup = c.vpa = ""; },
       ColorMode::kColor16, ""},
      {"no cup, vpa, cud: home, cud1 and cuf1",
       [](TermCaps& c) { c.cup = c.vpa = c.cud = c.cuf = ""; }, ColorMode::kColor16, ""},
      {"no cup, vpa, home", [](TermCaps& c) { c.cup = c.vpa = c.home = ""; }, ColorMode::kColor16,
       kAddress},
      {"no cup, hpa, cr", [](TermCaps& c) { c.cup = c.hpa = c.cr = c.home = ""; },
       ColorMode::kColor16, kAddress},
      {"no cup, vpa, moving down", [](TermCaps& c) { c.cup = c.vpa = c.cud = c.cud1 = ""; },
       ColorMode::kColor16, kAddress},
      {"no cup, no moving right", [](TermCaps& c) { c.cup = c.hpa = c.cuf = c.cuf1 = ""; },
       ColorMode::kColor16, kAddress},
      {"no clear", [](TermCaps& c) { c.clear = ""; }, ColorMode::kColor16, kClear},
      {"mono without rev", [](TermCaps& c) { c.rev = ""; }, ColorMode::kMono, kReverse},
      {"mono without sgr0", [](TermCaps& c) { c.sgr0 = ""; }, ColorMode::kMono, kReverse},
      {"colour without rev", [](TermCaps& c) { c.rev = ""; }, ColorMode::kColor16, ""},
      {"nothing", [](TermCaps& c) { c = TermCaps(); }, ColorMode::kMono,
       kAddress + ", " + kClear + ", " + kReverse},
  };
  for (const Case& c : cases) {
    TermCaps caps = Xterm();
    c.without(caps);
    EXPECT_EQ(TermPainter::CannotDraw(caps, c.mode), c.lacks) << c.name;
  }
}

}  // namespace
}  // namespace tagger
