// The Today's Session menu: the five session files, Review and Escape. Every
// way out of it leaves Print File.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "printfile/print_file.hpp"
#include "review/review.hpp"

namespace tagger {
namespace {

constexpr int kTextCol = 64, kHotCol = 65;

constexpr std::array<Choice, 7> kEntries{{
    {"BusinessTempMenu", 4, " Business   ", kTextCol, "  usiness   ", kTextCol, "B", kHotCol,
     "EscapeTempMenu", "FreestyleTempMenu"},
    {"FreestyleTempMenu", 5, " Freestyle  ", kTextCol, "  reestyle  ", kTextCol, "F", kHotCol,
     "BusinessTempMenu", "PersonalTempMenu"},
    {"PersonalTempMenu", 6, " Personal   ", kTextCol, "  ersonal   ", kTextCol, "P", kHotCol,
     "FreestyleTempMenu", "SoftwareTempMenu"},
    {"SoftwareTempMenu", 7, " Software   ", kTextCol, "  oftware   ", kTextCol, "S", kHotCol,
     "PersonalTempMenu", "VideoCassetteTempMenu"},
    {"VideoCassetteTempMenu", 8, " Video      ", kTextCol, "  ideo      ", kTextCol, "V", kHotCol,
     "SoftwareTempMenu", "ReviewTempMenu"},
    {"ReviewTempMenu", 10, " Review   ► ", kTextCol, "  eview   ► ", kTextCol, "R", kHotCol,
     "VideoCassetteTempMenu", "EscapeTempMenu"},
    {"EscapeTempMenu", 12, " Escape     ", kTextCol, " Escape     ", kTextCol, "E", kHotCol,
     "ReviewTempMenu", "BusinessTempMenu"},
}};

}  // namespace

void DrawSessionBox(Screen& s) {
  DrawBox(s, {3,
              63,
              {0, 7},
              {"┌────────────┐", "│ Business   │", "│ Freestyle  │", "│ Personal   │",
               "│ Software   │", "│ Video      │", "│ ────────── │", "│ Review   ► │",
               "│ ────────── │", "│ Escape     │", "└────────────┘"}});
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

void SessionMenu(App& app, std::string& review_file_name, bool& review_flag) {
  app.st.AbortFlag = false;
  if (RunFileList(app, kEntries, true) == "ReviewTempMenu")
    ReviewSession(app, review_file_name, review_flag);
  app.scr.Color(7, 0);
  app.st.AbortFlag = false;
}

}  // namespace tagger
