// The Review menu: the five kinds whose session files can be viewed, and Escape.
#include <array>

#include "core/kinds.hpp"
#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "review/review.hpp"

namespace tagger {
namespace {

constexpr int kTextCol = 30, kHotCol = 31;

constexpr std::array<Choice, 6> kEntries{{
    {"BusinessViewFileMenu", 6, " Business   ", kTextCol, "  usiness   ", kTextCol, "B", kHotCol,
     "EscapeViewFileMenu", "FreestyleViewFileMenu"},
    {"FreestyleViewFileMenu", 7, " Freestyle  ", kTextCol, "  reestyle  ", kTextCol, "F", kHotCol,
     "BusinessViewFileMenu", "PersonalViewFileMenu"},
    {"PersonalViewFileMenu", 8, " Personal   ", kTextCol, "  ersonal   ", kTextCol, "P", kHotCol,
     "FreestyleViewFileMenu", "SoftwareViewFileMenu"},
    {"SoftwareViewFileMenu", 9, " Software   ", kTextCol, "  oftware   ", kTextCol, "S", kHotCol,
     "PersonalViewFileMenu", "VideoCassetteViewFileMenu"},
    {"VideoCassetteViewFileMenu", 10, " Video      ", kTextCol, "  ideo      ", kTextCol, "V",
     kHotCol, "SoftwareViewFileMenu", "EscapeViewFileMenu"},
    {"EscapeViewFileMenu", 12, " Escape     ", kTextCol, "  scape     ", kTextCol, "E", kHotCol,
     "VideoCassetteViewFileMenu", "BusinessViewFileMenu"},
}};

}  // namespace

void ReviewSession(App& app, std::string& review_file_name, bool& review_flag) {
  ClearWorkArea(app.scr);
  DrawReviewBox(app.scr);
  ReviewMenu(app, review_file_name, review_flag);
  ClearWorkArea(app.scr);
}

void DrawReviewBox(Screen& s) {
  DrawBox(s, {3,
              29,
              {0, 7},
              {"┌────────────┐", "│            │", "├────────────┤", "│ Business   │",
               "│ Freestyle  │", "│ Personal   │", "│ Software   │", "│ Video      │",
               "│ ────────── │", "│ Escape     │", "└────────────┘"}});
  Write(s, 4, 30, {15, 4}, " Review     ");
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

void ReviewMenu(App& app, std::string& review_file_name, bool& review_flag) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kEntries, kMenuColors, Axis::kVertical);
  bar.Remember(6, kTextCol, kHotCol);
  bar.Highlight(kEntries[0].state);
  while (bar.Choose(app.con) == key::kEnter) {
    const KindInfo* kind = KindOfMenuState(bar.State());
    if (!kind) break;  // Escape
    review_file_name = std::string(kind->session);
    WriteFileField(app.scr, kind->name);
    ViewSessionFile(app, review_file_name, review_flag);
    Blank(app.scr, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
  }
  review_file_name.clear();
}

}  // namespace tagger
