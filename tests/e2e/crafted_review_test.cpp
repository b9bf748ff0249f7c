// SPDX-License-Identifier: MIT
// A session file written by other means, shown in the real binary through
// Print File > Today's Session > Review: escape sequences, control bytes,
// 127 and 255, a 500-byte field and unclosed quotes. Every byte shows as its
// glyph; none reaches the terminal as a control, so the screen stays the
// program's own: nothing scrolled, no colour, mode or window title changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

// The glyphs of code page 437 for the bytes used here.
std::string Glyph(unsigned char b) {
  static const std::vector<std::string> low = [] {
    std::string_view s = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
    std::vector<std::string> g;
    while (!s.empty()) {
      unsigned char lead = s[0];
      std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
      g.emplace_back(s.substr(0, n));
      s.remove_prefix(n);
    }
    return g;
  }();
  if (b < 32) return low[b];
  if (b < 127) return std::string(1, static_cast<char>(b));
  switch (b) {
    case 127:
      return "⌂";
    case 0x9b:
      return "¢";
    case 0x9d:
      return "¥";
    case 255:
      return " ";
  }
  ADD_FAILURE() << "no glyph here for byte " << int(b);
  return "?";
}

// A field written from column 31 is read back up to column 80, or to the
// window's inside (column 63) when shorter.
int Width(const std::string& field) {
  return static_cast<int>(std::min<std::size_t>(50, std::max<std::size_t>(33, field.size())));
}

// The glyphs the row shows over that width.
std::string Shown(const std::string& field) {
  std::size_t n = Width(field);
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i < field.size() ? Glyph(field[i]) : " ";
  return out;
}

std::string Quoted(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "\"" : ",\"") + f + "\"";
  return line + "\r\n";
}

std::string ControlBytes() {
  std::string s;
  for (int b = 0; b < 32; ++b)
    if (b != '\r' && b != '\n') s += static_cast<char>(b);  // CR and LF end a record
  return s;
}

std::string LongField() {
  std::string s;
  for (int i = 0; i < 50; ++i) s += "0123456789";
  s[100] = '\x1b';  // off screen
  return s;
}

using Shows = std::vector<std::string>;  // the five label lines, as stored

const std::vector<Shows> kRecords = {
    {"\x1b[2J", "\x1b]0;title\x07", "\x1b[31mred", "\x1b[?1049l\x1b[H\x1b[?25h",
     "\x1b"
     "c"},
    {ControlBytes(), "\x7f\xff\x7f", LongField(),
     "\x9b"
     "2J\x9d"
     "0;t\x07",
     "end"},
    // The last field's quote is never closed: it ends at the line end.
    {"a", "b", "c", "d", "unclosed"},
    // The file ends inside the second field of the last record.
    {"last", "open", "", "", ""},
};

std::string CraftedFile() {
  return Quoted(kRecords[0]) + Quoted(kRecords[1]) +
         "\"a\",\"b\",\"c\",\"d\",\"unclosed\r\n\"last\",\"open";
}

// The terminal's modes and the window title, as tmux keeps them for the pane.
const char* const kModes =
    "#{pane_title}|#{alternate_on}|#{cursor_flag}|#{insert_flag}|#{keypad_cursor_flag}|"
    "#{keypad_flag}|#{wrap_flag}|#{origin_flag}|#{mouse_any_flag}|#{scroll_region_upper}|"
    "#{scroll_region_lower}|#{pane_in_mode}";

// True when the cells of the row from..to look alike on both screens.
bool SameCells(const Grid& a, const Grid& b, int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    const Cell &x = a.At(row, c), &y = b.At(row, c);
    if (x.glyph != y.glyph || x.bg != y.bg || (x.glyph != " " && x.fg != y.fg)) return false;
  }
  return true;
}

// The parts of the screen the viewer does not draw on are as they were:
// the title bar, rows 2, 24 and 25, and left of the work area the menu box
// and the status panel (but for its File field, on row 17).
void ExpectFrameKept(const Grid& before, const Grid& g) {
  for (int r : {1, 2, 24, 25}) EXPECT_TRUE(SameCells(before, g, r, 1, 80)) << "row " << r;
  for (int r = 3; r <= 23; ++r) {
    if (r == 17) continue;
    EXPECT_TRUE(SameCells(before, g, r, 1, 28)) << "row " << r;
  }
  for (int c = 1; c <= 80; ++c) EXPECT_TRUE(g.Looks(1, c, 15, 4)) << "title, column " << c;
  for (int r : {24, 25}) EXPECT_TRUE(g.AllBackground(r, 1, 80, 1)) << "row " << r;
  EXPECT_EQ(g.Row(25).find_first_not_of(' '), std::string::npos);
}

TEST(CraftedSessionFile, ReviewShowsGlyphsAndLeavesTheTerminalAlone) {
  if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TmuxTerminal t(Launch{});
  std::ofstream(t.dir() / "FREESTYL.TMP", std::ios::binary) << CraftedFile();
  ASSERT_TRUE(ToMainScreen(t));
  const std::string modes = t.Pane(kModes);

  t.Keys({"p", "Enter"});
  ASSERT_TRUE(t.WaitForText("Today's Session"));
  t.Keys({"t", "Enter"});
  ASSERT_TRUE(t.WaitForText("│ Review   ► │"));
  t.Keys({"r", "Enter"});
  auto menu = t.WaitForText(" Review     ");
  ASSERT_TRUE(menu);

  t.Keys({"f", "Enter"});
  for (std::size_t i = 0; i < kRecords.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    auto g = t.WaitFor(
        [&](const Grid& s) {
          for (int k = 0; k < 5; ++k) {
            const std::string& f = kRecords[i][k];
            if (s.Text(17 + k, 31, Width(f)) != Shown(f)) return false;
          }
          return true;
        },
        "the record's five lines as glyphs");
    ASSERT_TRUE(g);
    ExpectFrameKept(*menu, *g);
    EXPECT_EQ(t.Pane(kModes), modes);
    t.Keys({"Space"});
  }
  // Space after the last record closes the window; the Review menu is back.
  auto back = t.WaitFor(
      [](const Grid& s) {
        for (int r = 15; r <= 23; ++r)
          if (!s.AllBackground(r, 27, 80, 1)) return false;
        return true;
      },
      "the label window gone");
  ASSERT_TRUE(back);
  ExpectFrameKept(*menu, *back);
  EXPECT_EQ(t.Pane(kModes), modes);

  t.Keys({"Escape"});
  auto main = t.WaitFor([](const Grid& s) { return OnMainMenu(s, 9); }, "the main menu");
  ASSERT_TRUE(main);
  EXPECT_EQ(t.Pane(kModes), modes);
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Kill Temp File?"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Exit Program?"));
  t.Keys({"y", "Enter"});
  EXPECT_TRUE(t.WaitForText(TmuxTerminal::ExitLine(0)));
}

}  // namespace
}  // namespace tagger::e2e
