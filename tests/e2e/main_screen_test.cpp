// SPDX-License-Identifier: MIT
// The real binary on real terminal types: start-up, the main menu's keys, the
// way out, and a resize, each run on every terminal in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

// Starts the program in a tmux terminal for each pair of terminal type and locale, sends it keys
// and checks the text, colours and cursor on the captured screen. A test calls Start, which fills
// t_, and then ToMainScreen, which answers the opening questions and depends on t_ being set. From
// there every step sends keys and waits for a screen that meets a condition, because the program
// draws in its own time. Files in the terminal's directory and the state tmux reports for the pane
// show what outlasts the screen.
struct TermCase {
  const char* term;
  const char* lang;
};

void PrintTo(const TermCase& c, std::ostream* os) {
  *os << "TERM=" << c.term << " LANG=" << c.lang;
}

// The locale has to be part of the name: xterm-256color is in the table twice, and GoogleTest
// needs unique names within a suite.
std::string CaseName(const ::testing::TestParamInfo<TermCase>& info) {
  return CaseNameOf(std::string(info.param.term) + "_" + info.param.lang);
}

// Colours are PC numbers, where 1 is blue and 4 is red; the ANSI order has these two the other way
// round.
constexpr int kBlue = 1;

Launch WithFiles(std::vector<std::string> files) {
  Launch l;
  l.files = std::move(files);
  return l;
}

class TerminalTest : public ::testing::TestWithParam<TermCase> {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  // GoogleTest calls this after a skip in SetUp too; t_ is then null and the reset does nothing.
  void TearDown() override { t_.reset(); }

  // The case's term and lang overwrite those in launch, so a caller's choice of them has no
  // effect. The reference returned is good until TearDown or another Start.
  TmuxTerminal& Start(Launch launch = {}) {
    launch.term = GetParam().term;
    launch.lang = GetParam().lang;
    t_ = std::make_unique<TmuxTerminal>(launch);
    return *t_;
  }

  bool Utf8() const { return std::string(GetParam().lang) != "C"; }

  // True when the screen shows `text` from (row, col). Without a UTF-8
  // locale the terminal has no ≡, ►, « or », so any stand-in is taken for them.
  bool Shows(const Grid& g, int row, int col, std::string_view text) const {
    // NextGlyph takes one glyph off the front of text, and each glyph counts as one column. Text
    // that would run past the right edge is a mismatch, found before the cell is read.
    for (int c = col; !text.empty(); ++c) {
      std::string_view want = NextGlyph(text);
      if (c > g.cols()) return false;
      // Box-drawing lines are not in this list, so they must match exactly in the C locale as
      // well.
      bool stand_in = !Utf8() && (want == "≡" || want == "►" || want == "«" || want == "»");
      if (!stand_in && g.At(row, c).glyph != want) return false;
    }
    return true;
  }

  // Accepts the three start-up questions as they stand; returns the main screen.
  std::optional<Grid> ToMainScreen() {
    return tagger::e2e::ToMainScreen(*t_, [](const Grid& g) {
      return g.Contains("Printer Port = [F2]") && g.ColorAt(10, 5) == "7/0";
    });
  }

  // The item rows 4-12 that show the bar (grey on black), told by the first
  // letter of each item.
  static std::vector<int> BarRows(const Grid& g) {
    // All matching rows are returned, so comparing with a one-element list also fails when there
    // is no bar or a second one.
    std::vector<int> rows;
    for (int r = 4; r <= 12; ++r)
      if (g.ColorAt(r, 5) == "7/0") rows.push_back(r);
    return rows;
  }

  std::unique_ptr<TmuxTerminal> t_;
};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTest,
                         ::testing::Values(TermCase{"xterm-256color", "C.UTF-8"},
                                           TermCase{"xterm", "C.UTF-8"},
                                           TermCase{"tmux-256color", "C.UTF-8"},
                                           TermCase{"linux", "C.UTF-8"},
                                           TermCase{"xterm-256color", "C"}),
                         CaseName);

TEST_P(TerminalTest, StartUpEndsOnTheMainScreen) {
  Start();
  auto g = ToMainScreen();
  ASSERT_TRUE(g);
  EXPECT_TRUE(Shows(
      *g, 1, 1, "  Pinewood Tag Composer   ≡   Change ►  Printer Port = [F2]  Label Size = [F3]  "))
      << g->Row(1);
  for (int c = 1; c <= 80; ++c) EXPECT_TRUE(g->Looks(1, c, 15, 4)) << "title, column " << c;

  const char* menu[] = {
      "┌────────────────────┐", "│ Address          ► │", "│ Freestyle          │",
      "│ Software         ► │", "│ VideoCassette      │", "│ ────────────────── │",
      "│ Print File       ► │", "│ Align Label      ► │", "│ ────────────────── │",
      "│ Exit Program     ► │", "└────────────────────┘"};
  // Screen row 3 is menu[0] and row 13 is menu[10].
  for (int r = 3; r <= 13; ++r) EXPECT_TRUE(Shows(*g, r, 3, menu[r - 3])) << r << ": " << g->Row(r);
  EXPECT_EQ(g->ColorAt(3, 3), "0/7");
  EXPECT_EQ(g->ColorAt(4, 5), "4/7");    // hot letter A
  EXPECT_EQ(g->ColorAt(10, 11), "7/0");  // the bar covers Align Label's own L
  EXPECT_EQ(BarRows(*g), std::vector<int>{10});
  EXPECT_EQ(g->At(14, 4).bg, 0);  // shadow

  const char* panel[] = {"┌────────────────────┐", "│ File:              │",
                         "├────────────────────┤", "│ Port: LPT1         │",
                         "│ Size: 1 Inch       │", "│  Qty:     Prn:     │",
                         "└────────────────────┘"};
  for (int r = 16; r <= 22; ++r)
    EXPECT_TRUE(Shows(*g, r, 3, panel[r - 16])) << r << ": " << g->Row(r);
  EXPECT_EQ(g->ColorAt(16, 3), "15/3");
  EXPECT_EQ(g->ColorAt(19, 11), "0/3");
  EXPECT_EQ(g->ColorAt(20, 11), "0/3");

  for (int r : {2, 24, 25}) EXPECT_TRUE(g->AllBackground(r, 1, 80, kBlue)) << "row " << r;
  // The boxes start at column 3 and are 22 cells wide, so they end at column 24; the check starts
  // at 27 and leaves out 25 and 26.
  for (int r = 3; r <= 23; ++r) EXPECT_TRUE(g->AllBackground(r, 27, 80, kBlue)) << "row " << r;
  EXPECT_FALSE(t_->CursorVisible());
}

struct Step {
  std::vector<std::string> keys;
  int bar_row;  // where the bar is after the keys
};

TEST_P(TerminalTest, EveryMenuKeyMovesTheBar) {
  TmuxTerminal& t = Start();
  ASSERT_TRUE(ToMainScreen());
  const std::vector<Step> steps = {
      {{"Up"}, 9},
      {{"Down"}, 10},
      {{"Down"}, 12},
      {{"Down"}, 4},  // wraps to the top
      {{"Up"}, 12},   // and back
      {{"a"}, 4},
      {{"F"}, 5},
      {{"s"}, 6},
      {{"V"}, 7},
      {{"p"}, 9},
      {{"L"}, 10},
      {{"e"}, 12},
      // Keys the menu ignores, sent as this terminal sends them; then Up shows
      // that none of them moved the bar or started the exit questions.
      {{"Home", "End", "PageUp", "PageDown", "Left", "Right", "F1", "F10", "x", "1", "Tab", "Up"},
       10},
  };
  for (const Step& step : steps) {
    std::string keys;
    for (const std::string& k : step.keys) keys += k + " ";
    SCOPED_TRACE("keys " + keys);
    for (const std::string& k : step.keys) t.Keys({k});
    auto g = t.WaitFor([&](const Grid& s) { return BarRows(s) == std::vector<int>{step.bar_row}; },
                       "the bar on row " + std::to_string(step.bar_row));
    ASSERT_TRUE(g);
    // The item the bar left has its red hot letter again.
    for (auto [row, col] : {std::pair{4, 5}, {5, 5}, {6, 5}, {7, 5}, {9, 5}, {10, 11}, {12, 5}})
      if (row != step.bar_row) {
        EXPECT_EQ(g->ColorAt(row, col), "4/7") << "row " << row;
      }
    EXPECT_FALSE(g->Contains("Kill Temp File?"));
    // The hidden cursor rests at the start of the bar, where screen readers look.
    EXPECT_EQ(t.Pane("#{cursor_y},#{cursor_x}"), std::to_string(step.bar_row - 1) + ",3");
  }
}

TEST_P(TerminalTest, EscapeTwiceMoreReturnsWithTheBarWhereItWas) {
  TmuxTerminal& t = Start(WithFiles({"PERSONAL.TMP"}));
  ASSERT_TRUE(ToMainScreen());
  // The letter moves the bar without opening the form. Row 5 differs from the starting row 10, so
  // a bar put back to its start would be noticed at the end.
  t.Keys({"f"});
  ASSERT_TRUE(t.WaitFor([](const Grid& g) { return BarRows(g) == std::vector<int>{5}; },
                        "the bar on Freestyle"));
  t.Keys({"Escape"});
  auto kill = t.WaitForText("Kill Temp File?");
  ASSERT_TRUE(kill);
  EXPECT_TRUE(Shows(*kill, 8, 35, "│  Kill Temp File?   Yes    No    │"));
  EXPECT_EQ(kill->ColorAt(8, 40), "15/4");
  // Column 61 is a blank two cells before the N at 63, so the bar is wider than its word.
  EXPECT_TRUE(kill->Looks(8, 61, 0, 7));  // the bar starts on No
  EXPECT_EQ(kill->ColorAt(8, 63), "0/7");
  EXPECT_EQ(kill->ColorAt(8, 56), "14/4");
  t.Keys({"Escape"});
  auto exit = t.WaitForText("Exit Program?");
  ASSERT_TRUE(exit);
  EXPECT_TRUE(Shows(*exit, 8, 35, "│  Exit Program?     Yes    No    │"));
  t.Keys({"Escape"});
  auto back =
      t.WaitFor([](const Grid& g) { return !g.Contains("Exit Program?"); }, "the menu again");
  ASSERT_TRUE(back);
  EXPECT_EQ(BarRows(*back), std::vector<int>{5});
  // These rows take in the question box, which began at column 35, so any part of it left behind
  // shows as a cell that is not blue.
  for (int r = 6; r <= 11; ++r) EXPECT_TRUE(back->AllBackground(r, 27, 80, kBlue)) << "row " << r;
  // Leaving the first question with Escape must not delete the temporary file.
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "PERSONAL.TMP"));
  EXPECT_FALSE(t.CursorVisible());
}

TEST_P(TerminalTest, YesYesEndsAndLeavesTheTerminalAsItWas) {
  TmuxTerminal& t = Start(WithFiles({"PERSONAL.TMP", "BUSINESS.DB"}));
  ASSERT_TRUE(ToMainScreen());
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Kill Temp File?"));
  t.Keys({"y", "Enter"});
  ASSERT_TRUE(t.WaitForText("Exit Program?"));
  t.Keys({"y", "Enter"});
  // The exit line carries status 0. Waiting for it means the program has ended before the terminal
  // and the files are checked.
  auto g = t.WaitForText(TmuxTerminal::ExitLine(0));
  ASSERT_TRUE(g);
  // The shell has the terminal again: its normal screen, the cursor shown.
  EXPECT_FALSE(g->Contains("Pinewood"));
  EXPECT_FALSE(g->Contains("┌"));
  EXPECT_EQ(t.Pane("#{alternate_on}"), "0");
  EXPECT_TRUE(t.CursorVisible());
  // Yes to the first question deletes the .TMP file and leaves the .DB file alone.
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "PERSONAL.TMP"));
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "BUSINESS.DB"));
}

TEST_P(TerminalTest, ResizeKeepsTheScreenAtTheTopLeft) {
  TmuxTerminal& t = Start();
  auto before = ToMainScreen();
  ASSERT_TRUE(before);
  // Resize takes columns first, then rows; TopLeft takes rows first.
  t.Resize(100, 40);
  auto big = t.WaitFor(
      [&](const Grid& g) {
        // The row count is tested first because an early capture may still have 25 rows, and the
        // loop below reads up to row 40.
        if (g.rows() != 40 || !g.TopLeft(25, 80).LooksLike(*before)) return false;
        for (int r = 1; r <= 40; ++r)
          if (!g.AllBackground(r, r <= 25 ? 81 : 1, 100, kBlue)) return false;
        return true;
      },
      "the 80 x 25 screen at the top left of 100 x 40, the rest blue");
  EXPECT_TRUE(big);
  t.Resize(80, 25);
  EXPECT_TRUE(
      t.WaitFor([&](const Grid& g) { return g.LooksLike(*before); }, "the same screen at 80 x 25"));
}

}  // namespace
}  // namespace tagger::e2e
