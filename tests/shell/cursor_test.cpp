// SPDX-License-Identifier: MIT
// Where the cursor rests on every screen where the program waits for a key: at
// the highlighted item or answer, inside a message box or window at its first
// cell, at the start of a prompt-line message, in a field while one is edited;
// hidden everywhere but in a field. Screen readers and the user's eye follow it.
#include <gtest/gtest.h>
#include <linux/lp.h>

#include <functional>
#include <string>
#include <vector>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

struct CursorCase {
  const char* name;
  // Files, ports and keys that bring the program to the screen.
  std::function<void(Scenario&)> to_screen;
  const char* shows;  // a text of the screen, and where it starts
  int text_row, text_col;
  int row, col;  // where the cursor is
  bool visible;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

const std::string kRecord = "\"Pat Example\",\"1 Main St\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r\n";

// A freestyle label typed and saved: the screens after it come next.
void SavedFreestyle(Scenario& s) {
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, {"one", "two", "", "four", "five"});
  s.Keys({key::kEnter});  // Save: Yes
}

void PaperOut(Scenario& s) {
  PlayStatus(s.ports(), [] { return LP_PSELECD | LP_PERRORP | LP_POUTPA; });
}

const auto kToPrintFile = [](Scenario& s) { s.StartUp().Keys({'p', key::kEnter}); };
const auto kToReview = [](Scenario& s) {
  s.StartUp().Keys({'p', key::kEnter, 't', key::kEnter, 'r', key::kEnter});
};

class CursorRests : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorRests, WhereTheUserLooks) {
  const CursorCase& c = GetParam();
  Scenario s;
  c.to_screen(s);
  bool reached = false;
  s.Then([&] {
    reached = true;
    EXPECT_EQ(s.Text(c.text_row, c.text_col, static_cast<int>(std::string(c.shows).size())),
              c.shows);
    const Screen& scr = s.screen();
    EXPECT_EQ(scr.CursorRow(), c.row);
    EXPECT_EQ(scr.CursorCol(), c.col);
    EXPECT_EQ(scr.CursorVisible(), c.visible);
  });
  s.Run();
  EXPECT_TRUE(reached) << "the program never waited on the screen";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Screens, CursorRests, ::testing::Values(
    // Start-up.
    CursorCase{"PortDialog", [](Scenario&) {}, "1-LPT1", 9, 44, 9, 44, false},
    CursorCase{"PrinterOnLine", [](Scenario& s) { s.Keys({key::kEsc}); },
               "Please Take This Moment", 14, 6, 14, 4, false},
    CursorCase{"SizeDialog", [](Scenario& s) { s.Keys({key::kEsc, key::kEnter}); },
               "[A] 1 Inch", 21, 8, 21, 6, false},
    // The main menu and what it leads to.
    CursorCase{"MainMenu", [](Scenario& s) { s.StartUp(); }, " Align Label", 10, 4, 10, 4, false},
    CursorCase{"AddressChoice", [](Scenario& s) { s.StartUp().Keys({'a', key::kEnter}); },
               " Personal", 6, 42, 6, 42, false},
    CursorCase{"SoftwareChoice", [](Scenario& s) { s.StartUp().Keys({'s', key::kEnter}); },
               " 3 1/2 Inch", 6, 42, 6, 42, false},
    CursorCase{"FormField", [](Scenario& s) { s.StartUp().Keys({'f', key::kEnter}); },
               "Freestyle", 4, 31, 4, 43, true},
    CursorCase{"SaveThisEntry", [](Scenario& s) {
                 s.StartUp().Keys({'f', key::kEnter});
                 Fill(s, {"one", "two", "", "four", "five"});
               }, "Save This Entry?", 12, 31, 12, 51, false},
    CursorCase{"PrintLabelNow", SavedFreestyle, "Print Label Now?", 12, 31, 12, 51, false},
    CursorCase{"HowManyCopies", [](Scenario& s) { SavedFreestyle(s); s.Keys({key::kEnter}); },
               "How Many Copies? [", 12, 31, 12, 50, true},
    CursorCase{"ReviseThisEntry", [](Scenario& s) { SavedFreestyle(s); s.Keys({key::kEsc}); },
               "Revise This Entry?", 12, 31, 12, 51, false},
    CursorCase{"OutOfLabelsOnThePromptLine", [](Scenario& s) {
                 PaperOut(s);
                 SavedFreestyle(s);
                 s.Keys({key::kEnter}).Type("1").Keys({key::kEnter});
               }, "Out Of Labels: Insert", 12, 31, 12, 31, false},
    CursorCase{"KillTempFile", [](Scenario& s) {
                 s.WriteFile("PERSONAL.TMP", kRecord);
                 s.StartUp().Keys({key::kEsc});
               }, "Kill Temp File?", 8, 38, 8, 61, false},
    CursorCase{"ExitProgram", [](Scenario& s) { s.StartUp().Keys({key::kEsc, key::kEsc}); },
               "Exit Program?", 8, 38, 8, 61, false},
    CursorCase{"NoTempFilesBox", [](Scenario& s) {
                 s.StartUp().Keys({key::kEsc, 'y', key::kEnter});
               }, "No Temp Files", 17, 39, 17, 36, false},
    CursorCase{"AlignLabel", [](Scenario& s) { s.StartUp().Keys({'l', key::kEnter}); },
               "  Yes  ", 12, 50, 12, 50, false},
    // Print File and Review.
    CursorCase{"PrintFileMenu", kToPrintFile, " Business.DB", 4, 31, 4, 31, false},
    // The red reminder beside the bar: the cursor stays on the bar.
    CursorCase{"CheckYourLabelSize", [](Scenario& s) { kToPrintFile(s); s.Keys({'s'}); },
               "Check Your Label Size!", 17, 33, 7, 31, false},
    CursorCase{"SessionMenu", [](Scenario& s) { kToPrintFile(s); s.Keys({'t', key::kEnter}); },
               " Business", 4, 64, 4, 64, false},
    CursorCase{"FileCannotBeLocated", [](Scenario& s) { kToPrintFile(s); s.Keys({'p', key::kEnter}); },
               "File Cannot Be Located", 17, 33, 17, 31, false},
    CursorCase{"OutOfLabelsInABatchRun", [](Scenario& s) {
                 s.WriteFile("PERSONAL.DB", kRecord);
                 PaperOut(s);
                 kToPrintFile(s);
                 s.Keys({'p', key::kEnter});
               }, "   Out Of Labels / Esc", 17, 31, 17, 31, false},
    CursorCase{"ReviewMenu", kToReview, " Business", 6, 30, 6, 30, false},
    CursorCase{"ReviewViewer", [](Scenario& s) {
                 s.WriteFile("PERSONAL.TMP", kRecord);
                 kToReview(s);
                 s.Keys({'p', key::kEnter});
               }, "Pat Example", 17, 31, 17, 30, false},
    CursorCase{"ReviewFileCannotBeLocated", [](Scenario& s) { kToReview(s); s.Keys({'p', key::kEnter}); },
               "File Cannot Be Located", 18, 35, 18, 33, false},
    CursorCase{"ReviewMenuAfterEscInTheViewer", [](Scenario& s) {
                 s.WriteFile("PERSONAL.TMP", kRecord + kRecord);
                 kToReview(s);
                 s.Keys({'p', key::kEnter, key::kEsc});
               }, " Personal", 8, 30, 8, 30, false},
    // F2 and F3, and the screens they return to.
    CursorCase{"PortChange", [](Scenario& s) { s.StartUp().Keys({key::kF2}); },
               "LPT1:", 19, 11, 19, 11, false},
    CursorCase{"SizeChange", [](Scenario& s) { s.StartUp().Keys({key::kF3}); },
               "1 Inch", 20, 11, 20, 11, false},
    CursorCase{"MainMenuAfterPortChange", [](Scenario& s) { s.StartUp().Keys({key::kF2, key::kEsc}); },
               " Align Label", 10, 4, 10, 4, false},
    CursorCase{"MainMenuAfterSizeChange", [](Scenario& s) { s.StartUp().Keys({key::kF3, key::kEnter}); },
               " Align Label", 10, 4, 10, 4, false},
    CursorCase{"SaveThisEntryAfterSizeChange", [](Scenario& s) {
                 s.StartUp().Keys({'f', key::kEnter});
                 Fill(s, {"one", "two", "", "four", "five"});
                 s.Keys({key::kF3, key::kEnter});
               }, "Save This Entry?", 12, 31, 12, 51, false},
    CursorCase{"DeviceOut", [](Scenario& s) {
                 s.ports() = PortTable::AllTo((s.dir() / "no-such-dir" / "lp").string());
                 SavedFreestyle(s);
                 s.Keys({key::kEnter}).Type("1").Keys({key::kEnter});
               }, "Device Out:", 14, 5, 14, 4, false}),
    tagger::testing::ByCaseName);
// clang-format on

}  // namespace
}  // namespace tagger::testing
