// SPDX-License-Identifier: MIT
// The Review menu: every kind, whose session file can be viewed, and Escape.
#include <array>

#include "core/kinds.hpp"
#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "displays/kind_menu.hpp"
#include "displays/status_panel.hpp"
#include "review/review.hpp"

namespace tagger {
namespace {

// The box's left border is in column 29, so entry text starts at 30; its leading blank puts the
// first letter at 31.
constexpr int kTextCol = 30, kHotCol = 31;

// The kinds, from row 6 under the box's title, then Escape.
// clang-format off
constexpr auto kEntries = KindMenu(6, kTextCol, &KindInfo::list_entry,
    std::array<Choice, 1>{{
        {"EscapeViewFileMenu", 0, " Escape     ", kTextCol, "  scape     ", kTextCol, "E", kHotCol, {}, {}},
    }});
// clang-format on

}  // namespace

void ReviewSession(App& app, std::string& review_file_name, bool& review_flag) {
  ClearWorkArea(app.scr);
  DrawReviewBox(app.scr);
  ReviewMenu(app, review_file_name, review_flag);
  ClearWorkArea(app.scr);
}

void DrawReviewBox(Screen& s) {
  std::vector<std::string> rows = KindBoxRows(&KindInfo::list_entry, kEntries);
  // The title's row and its separator under the top border.
  rows.insert(rows.begin() + 1, {EmptyRow(14), Separator(14)});
  DrawKindBox(s, 3, 29, rows);
  Write(s, 4, 30, {15, 4}, " Review     ");
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

void ReviewMenu(App& app, std::string& review_file_name, bool& review_flag) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kEntries, kMenuColors, Axis::kVertical);
  bar.Remember(kEntries[0].row, kTextCol, kHotCol);
  bar.Highlight(kEntries[0].state);
  while (bar.Choose(app.con) == key::kEnter) {
    const KindInfo* kind = bar.Current()->kind;
    if (!kind) break;  // Escape
    review_file_name = std::string(kind->session);
    WriteFileField(app.scr, kind->name);
    ViewSessionFile(app, *kind, review_file_name, review_flag);
    Blank(app.scr, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
  }
  review_file_name.clear();
}

}  // namespace tagger
