// SPDX-License-Identifier: MIT
// The Today's Session menu: the session files of every kind, Review and Escape. Every
// way out of it leaves Print File.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "displays/kind_menu.hpp"
#include "printfile/print_file.hpp"
#include "review/review.hpp"

namespace tagger {
namespace {

// Runs the second Print File menu on the loop it shares with the first, with `session` true so
// that a kind's entry prints its session file. The box must be drawn before SessionMenu is called,
// and clearing it away is left to FileMenu, which leaves Print File as soon as this returns.
// Review is the one choice acted on here.
constexpr int kTextCol = 64, kHotCol = 65;

// The session files, then Review and Escape.
// clang-format off
constexpr auto kEntries = KindMenu(4, kTextCol, &KindInfo::list_entry,
    std::array<Choice, 2>{{
        {"ReviewTempMenu", 0, " Review   ► ", kTextCol, "  eview   ► ", kTextCol, "R", kHotCol, {}, {}},
        {"EscapeTempMenu", 0, " Escape     ", kTextCol, " Escape     ", kTextCol, "E", kHotCol, {}, {}},
    }});
// clang-format on
constexpr const Choice& kReviewEntry = kEntries[kKinds.size()];

}  // namespace

void DrawSessionBox(Screen& s) {
  DrawKindBox(s, 3, 63, KindBoxRows(&KindInfo::list_entry, kEntries));
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

void SessionMenu(App& app, std::string& review_file_name, bool& review_flag) {
  app.st.AbortFlag = false;
  if (RunFileList(app, kEntries, true) == &kReviewEntry)
    ReviewSession(app, review_file_name, review_flag);
  app.scr.Color(7, 0);
  app.st.AbortFlag = false;
}

}  // namespace tagger
