// SPDX-License-Identifier: MIT
// The engine under every menu and question on its own: the bar's moves and
// what each move rewrites, hot letters, the keys that end a choice; and the
// kind menus and their boxes as the kind table makes them.
#include "displays/choice_bar.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "displays/kind_menu.hpp"
#include "support/scenario.hpp"
#include "terminal/console.hpp"
#include "terminal/cp437.hpp"

namespace tagger::testing {
namespace {

// Three answers on one row, as on the prompt line; the middle one's hot letter
// is not its first character.
constexpr std::array<Choice, 3> kAnswers{{
    {"YesX", 5, " Yes ", 10, "  es ", 10, "Y", 11, "ExitX", "NoX"},
    {"NoX", 5, " No ", 16, " N  ", 16, "o", 18, "YesX", "ExitX"},
    {"ExitX", 5, " Exit ", 21, "  xit ", 21, "E", 22, "NoX", "YesX"},
}};

std::string Colors(const Screen& s, int row, int col) {
  const Cell& c = s.At(row, col);
  return std::to_string(c.fg) + "/" + std::to_string(c.bg);
}

TEST(ChoiceBar, MovesAndWhatEachRewrites) {
  struct Case {
    Axis axis;
    std::vector<Key> keys;
    const char* state;  // highlighted afterwards
    bool all_taken;     // every key was a move or a hot letter
  } cases[] = {
      {Axis::kHorizontal, {}, "YesX", true},
      {Axis::kHorizontal, {key::kRight}, "NoX", true},
      {Axis::kHorizontal, {key::kRight, key::kRight, key::kRight}, "YesX", true},  // wraps
      {Axis::kHorizontal, {key::kLeft}, "ExitX", true},
      {Axis::kHorizontal, {key::kDown, key::kUp}, "YesX", false},  // the other axis
      {Axis::kVertical, {key::kDown}, "NoX", true},
      {Axis::kVertical, {key::kRight}, "YesX", false},
      {Axis::kHorizontal, {'o'}, "NoX", true},
      {Axis::kHorizontal, {'O', 'e'}, "ExitX", true},  // either case
      {Axis::kHorizontal, {'n', 'x', '1', key::kF1}, "YesX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " after " + std::to_string(c.keys.size()) + " keys");
    Screen s;
    s.Color(7, 1);
    s.Cls();
    ChoiceBar bar(s, kAnswers, kPromptColors, c.axis);
    std::set<std::string_view> visited;
    bar.OnHighlight([&](const Choice& a) { visited.insert(a.state); });
    bar.Remember(5, 10, 11);
    bar.Highlight("YesX");
    bool all = true;
    for (Key k : c.keys) all = bar.Move(k) && all;
    EXPECT_EQ(all, c.all_taken);
    EXPECT_EQ(bar.State(), c.state);
    // The highlighted answer in the bar colours, the cursor at its start; every
    // other answer plain with its hot letter.
    for (const Choice& a : kAnswers) {
      if (a.state == c.state) {
        EXPECT_EQ(s.RowText(5, a.bar_col, a.bar_col + static_cast<int>(a.bar.size()) - 1), a.bar);
        EXPECT_EQ(Colors(s, 5, a.bar_col), "0/7");
        EXPECT_EQ(s.CursorRow(), 5);
        EXPECT_EQ(s.CursorCol(), a.bar_col);
      } else if (visited.contains(a.state)) {
        // Left by the bar: plain again, its hot letter marked.
        EXPECT_EQ(s.RowText(5, a.plain_col, a.plain_col + static_cast<int>(a.plain.size()) - 1)
                      .substr(a.hot_col - a.plain_col + 1),
                  a.plain.substr(a.hot_col - a.plain_col + 1));
        EXPECT_EQ(Colors(s, 5, a.hot_col), "15/3") << a.state;
        EXPECT_EQ(Colors(s, 5, a.hot_col == a.plain_col ? a.plain_col + 1 : a.plain_col), "0/3");
      } else {
        EXPECT_EQ(Colors(s, 5, a.bar_col), "7/1") << "never highlighted: as drawn before";
      }
    }
  }
}

TEST(ChoiceBar, UnknownStatesAreIgnoredAndEnterOrEscEndsTheChoice) {
  for (Key last : {key::kEnter, key::kEsc}) {
    Screen s;
    VirtualClock clock;
    ScriptedTerminal keys(clock);
    Console con(s, keys, clock);
    ChoiceBar bar(s, kAnswers, kMenuColors, Axis::kVertical);
    bar.Highlight("NoSuchState");
    EXPECT_EQ(bar.Current(), nullptr);
    bar.Highlight("NoX");
    for (Key k : std::initializer_list<Key>{key::kDown, 'q', key::kF9, last, key::kUp})
      keys.Push(k);
    EXPECT_EQ(bar.Choose(con), last);
    EXPECT_EQ(bar.State(), "ExitX");
    EXPECT_FALSE(keys.Empty());  // nothing read after Enter or Esc
  }
}

// The links are taken at construction: one that names no choice leaves the bar
// where it is, and an entry is reached by its index as by its state.
TEST(ChoiceBar, LinksToNoChoiceAndIndicesPastTheEnd) {
  constexpr std::array<Choice, 2> kOneWay{{
      {"TopX", 1, " Top ", 10, "  op ", 10, "T", 11, "Gone", "EndX"},
      {"EndX", 2, " End ", 10, "  nd ", 10, "E", 11, "TopX", "Gone"},
  }};
  Screen s;
  ChoiceBar bar(s, kOneWay, kMenuColors, Axis::kVertical);
  bar.HighlightAt(kOneWay.size());
  EXPECT_EQ(bar.Current(), nullptr);
  bar.HighlightAt(1);
  EXPECT_EQ(bar.State(), "EndX");
  EXPECT_TRUE(bar.Move(key::kDown));  // to "Gone": no such choice
  EXPECT_EQ(bar.State(), "EndX");
  EXPECT_TRUE(bar.Move(key::kUp));
  EXPECT_EQ(bar.Current(), &kOneWay[0]);
  EXPECT_TRUE(bar.Move(key::kUp));
  EXPECT_EQ(bar.State(), "TopX");
}

// A menu of the kinds and two entries of its own, as the Print File menu is.
constexpr std::array<Choice, 2> kOwn{{
    {"QuitOwn", 0, " Quit       ", 30, "  uit       ", 30, "Q", 31, "", ""},
    {"MoreOwn", 0, " More       ", 30, "  ore       ", 30, "M", 31, "", ""},
}};

TEST(KindMenu, EntriesRowsAndWrapFromTheKindTable) {
  constexpr auto menu = KindMenu(10, 30, &KindInfo::list_entry, kOwn);
  ASSERT_EQ(menu.size(), kKinds.size() + kOwn.size());
  std::set<std::string> hot, states;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    const Choice& c = menu[i];
    SCOPED_TRACE(c.state);
    hot.insert(std::string(1, static_cast<char>(std::toupper(c.hot[0]))));
    states.insert(std::string(c.state));
    EXPECT_EQ(c.prev, menu[(i + menu.size() - 1) % menu.size()].state);
    EXPECT_EQ(c.next, menu[(i + 1) % menu.size()].state);
    if (i < kKinds.size()) {
      EXPECT_EQ(c.state, kMenuKinds[i]->name);
      EXPECT_EQ(c.kind, kMenuKinds[i]);  // the entry carries its row
      EXPECT_EQ(c.row, 10 + static_cast<int>(i));
      EXPECT_EQ(c.bar, kMenuKinds[i]->list_entry);
      EXPECT_EQ(c.hot, c.bar.substr(1, 1));  // the second character, after the blank
    } else {
      EXPECT_EQ(c.kind, nullptr);
      // A separator row before each entry of the menu's own.
      const int k = static_cast<int>(kKinds.size());
      EXPECT_EQ(c.row, 10 + k + 2 * static_cast<int>(i - kKinds.size()) + 1);
    }
  }
  EXPECT_EQ(hot.size(), menu.size()) << "hot letters repeat";
  EXPECT_EQ(states.size(), menu.size()) << "state strings repeat";

  // Its box: a row for each entry and a separator before each of its own, all
  // as wide as the borders.
  const std::vector<std::string> rows = KindBoxRows(&KindInfo::list_entry, menu);
  ASSERT_EQ(rows.size(), kKinds.size() + 2 * kOwn.size() + 2);
  EXPECT_EQ(rows[1], "│" + std::string(kMenuKinds[0]->list_entry) + "│");
  EXPECT_EQ(rows[kKinds.size() + 1], "│ " + Repeat("─", 10) + " │");
  EXPECT_EQ(rows[kKinds.size() + 2], "│" + std::string(kOwn[0].bar) + "│");
  for (const std::string& r : rows) EXPECT_EQ(Cp437(r).size(), Cp437(rows[0]).size()) << r;
}

}  // namespace
}  // namespace tagger::testing
