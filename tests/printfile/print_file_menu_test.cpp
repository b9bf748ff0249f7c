// SPDX-License-Identifier: MIT
// The Print File menu and the Today's Session menu, run as a user would.
#include <gtest/gtest.h>
#include <linux/lp.h>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// Drives the two nested print menus by key presses and checks the drawn screen cell by cell, along
// with what reached the printer. Each test builds a script of keys and Then steps on a Scenario,
// plays it with Run(), and checks the final screen afterwards; checks of a screen that later keys
// replace sit in a Then step. Colours are written foreground/background: 7/0 is the bar, 4/7 a red
// hot letter, 0/7 a dimmed one. The table-driven suites take their key lists from case structs.
const std::vector<Key> kToFileMenu{'p', key::kEnter};
const std::vector<Key> kToSessionMenu{'p', key::kEnter, 't', key::kEnter};

void Press(Scenario& s, const std::vector<Key>& keys) {
  for (Key k : keys) s.Keys({k});
}

// Screen cells taken by a UTF-8 text.
int Cells(std::string_view utf8) {
  int n = 0;
  // A UTF-8 continuation byte has 10 as its top two bits, so only the first byte of a character
  // counts. The arrow ► is E2 96 BA: E2 counts, 96 and BA do not, giving one cell for three bytes.
  // The count is right only for characters one cell wide.
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

// Words and colour must both match; column 33 is the C of Check, after the border and two spaces.
bool ReminderShown(const Scenario& s) {
  return s.Text(17, 30, 28) == "│  Check Your Label Size!  │" && s.ColorAt(17, 33) == "15/4";
}

// Back in the main menu after Print File: bar on Print File, hot letters red
// again, the work area blue.
void ExpectMainMenuAfterPrintFile(const Scenario& s) {
  EXPECT_EQ(s.Text(9, 4, 20), " Print File       ► ");
  EXPECT_EQ(s.ColorAt(9, 4), "7/0");
  EXPECT_EQ(s.ColorAt(4, 5), "4/7");
  EXPECT_EQ(s.ColorAt(10, 11), "4/7");
  // Columns 27 to 80 take in both boxes, their shadows and the reminder, so a leftover of any of
  // them fails here.
  for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
}

// After a time-out a printer fault takes the batch message even outside Print
// File, and that stops a batch run. The next Print File is a new one: its menu
// shows and takes a choice.
TEST(FileMenu, ShowsAfterAFaultThatFollowedATimeOutInASingleLabel) {
  Scenario s;
  FifoPrinter printer((s.dir() / "printer.fifo").string());
  printer.OpenReader();
  s.ports() = PortTable::AllTo(printer.path());
  // A selected printer without a fault: LP_PERRORP is active low, so the bit being set means no
  // error.
  int status = LP_PSELECD | LP_PERRORP;
  // The lambda holds status by reference, so the Then steps below change what the port reports
  // while the script runs.
  PlayStatus(s.ports(), [&status]() -> std::optional<int> { return status; });
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, {"one", "", "", "", ""});
  s.Keys({key::kEnter});                                // Save: Yes
  s.Then([&] { printer.CloseReader(); });               // unplugged before the copy
  s.Keys({key::kEnter}).Type("1").Keys({key::kEnter});  // Print: Yes, one copy
  s.Then([&] {
    printer.OpenReader();  // back, but out of labels
    status |= LP_POUTPA;
  });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 31, 25), "   Out Of Labels / Esc   ");
    // The fault is taken away before the next Esc, so that key leads on to the Revise question
    // instead of the same message.
    status &= ~LP_POUTPA;
  });
  s.Keys({key::kEsc});
  s.Then([&] { EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?"); });
  s.Keys({key::kEsc});  // Exit
  Press(s, kToFileMenu);
  s.Run();
  EXPECT_EQ(s.Text(4, 30, 28), "│ Business.DB {master}     │");
  EXPECT_EQ(s.ColorAt(4, 31), "7/0");
}

TEST(FileMenu, BoxAndBarOnBusiness) {
  Scenario s;
  s.StartUp();
  Press(s, kToFileMenu);
  s.Run();
  const char* rows[] = {"┌──────────────────────────┐", "│ Business.DB {master}     │",
                        "│ Freestyl.DB {master}     │", "│ Personal.DB {master}     │",
                        "│ Software.DB {master}     │", "│ Video.DB    {master}     │",
                        "│ ──────────────────────── │", "│ Today's Session        ► │",
                        "│ ──────────────────────── │", "│ Escape                   │",
                        "└──────────────────────────┘"};
  // Box line i sits on screen row 3 + i: rows[7], Today's Session, is on row 10 and rows[9],
  // Escape, on row 12. The colour checks below use these screen rows.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s.Text(3 + i, 30, 28), rows[i]) << "row " << 3 + i;
  EXPECT_EQ(s.ColorAt(4, 31), "7/0");  // the bar
  // Column 32 holds an entry's first letter. Row 4 is left out because the bar covers it, rows 9
  // and 11 because they are separators.
  for (int r : {5, 6, 7, 8, 10, 12}) EXPECT_EQ(s.ColorAt(r, 32), "4/7") << r;
  EXPECT_EQ(s.ColorAt(5, 33), "0/7");
  // The box covers rows 3 to 13 and columns 30 to 57. Its black shadow falls one row below and two
  // columns to the right, hence row 14 from 31 to 59 and columns 58 and 59.
  EXPECT_EQ(s.Text(14, 31, 29), std::string(29, ' '));
  EXPECT_TRUE(s.AllColored(14, 31, 59, 0, 0));
  EXPECT_TRUE(s.AllColored(4, 58, 59, 0, 0));
  // The main menu's hot letters are dimmed; Print File keeps its bar.
  for (auto [r, c] : {std::pair{4, 5}, {5, 5}, {6, 5}, {7, 5}, {10, 11}, {12, 5}})
    EXPECT_EQ(s.ColorAt(r, c), "0/7") << r;
  EXPECT_EQ(s.ColorAt(9, 4), "7/0");
  EXPECT_FALSE(ReminderShown(s));
}

TEST(SessionMenu, BoxBesideTheDimmedFileBox) {
  Scenario s;
  s.StartUp();
  Press(s, kToSessionMenu);
  s.Run();
  const char* rows[] = {"┌────────────┐", "│ Business   │", "│ Freestyle  │", "│ Personal   │",
                        "│ Software   │", "│ Video      │", "│ ────────── │", "│ Review   ► │",
                        "│ ────────── │", "│ Escape     │", "└────────────┘"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s.Text(3 + i, 63, 14), rows[i]) << "row " << 3 + i;
  EXPECT_EQ(s.ColorAt(4, 64), "7/0");
  for (int r : {5, 6, 7, 8, 10, 12}) EXPECT_EQ(s.ColorAt(r, 65), "4/7") << r;
  // The same shadow rule for a box on columns 63 to 76: row 14 from 64 to 78, and columns 77 and
  // 78 beside it.
  EXPECT_TRUE(s.AllColored(14, 64, 78, 0, 0));
  EXPECT_TRUE(s.AllColored(13, 77, 78, 0, 0));
  // The master-file box stays, its hot letters dimmed, its bar on Today's Session.
  for (int r : {4, 5, 6, 7, 8, 12}) EXPECT_EQ(s.ColorAt(r, 32), "0/7") << r;
  EXPECT_EQ(s.ColorAt(10, 31), "7/0");
}

// One walk through a menu: to_menu opens it, keys are pressed inside it, and the bar must end at
// row, col. That col is the blank cell before the entry's name, 31 in the file menu and 64 in the
// session menu.
struct MoveCase {
  const char* name;
  std::vector<Key> to_menu;
  std::vector<Key> keys;
  int row, col;
  const char* bar;
  bool reminder;
};

// GoogleTest finds PrintTo by argument-dependent lookup and names the case in a failure instead of
// dumping the struct's bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoves, BarLandsOnEntry) {
  const MoveCase& c = GetParam();
  Scenario s;
  s.StartUp();
  Press(s, c.to_menu);
  Press(s, c.keys);
  s.Run();
  // The width is counted in cells, not bytes: " Review   ► " is 14 bytes but 12 cells.
  EXPECT_EQ(s.Text(c.row, c.col, Cells(c.bar)), c.bar);
  int bars = 0;
  // Counts the bars over all the entry rows, so a bar left behind on an entry it moved away from
  // makes the sum 2.
  for (int r = 4; r <= 12; ++r) bars += s.ColorAt(r, c.col) == "7/0";
  EXPECT_EQ(bars, 1);
  EXPECT_EQ(s.ColorAt(c.row, c.col), "7/0");
  EXPECT_EQ(ReminderShown(s), c.reminder);
  if (!c.reminder) {
    EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));
  }
  // Nothing was printed: hot letters only move the bar.
  EXPECT_EQ(s.Printed(), "");
}

// From Business on row 4, Up wraps to Escape on row 12. Five Downs pass rows 5, 6, 7 and 8 and
// then land on 10, because the separator on row 9 is skipped. Hot letters work in either case, and
// the reminder follows the bar: on with Software, off when the bar leaves it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoves,
    ::testing::Values(
        MoveCase{
            "FileUpWraps", kToFileMenu, {key::kUp}, 12, 31, " Escape                   ", false},
        MoveCase{"FileDownWraps",
                 kToFileMenu,
                 {key::kUp, key::kDown},
                 4,
                 31,
                 " Business.DB {master}     ",
                 false},
        MoveCase{"FileDownSkipsSeparators",
                 kToFileMenu,
                 {key::kDown, key::kDown, key::kDown, key::kDown, key::kDown},
                 10,
                 31,
                 " Today's Session        ► ",
                 false},
        MoveCase{
            "FileSoftwareReminder", kToFileMenu, {'s'}, 7, 31, " Software.DB {master}     ", true},
        MoveCase{"FileReminderClears",
                 kToFileMenu,
                 {'S', key::kDown},
                 8,
                 31,
                 " Video.DB    {master}     ",
                 false},
        MoveCase{"FileReminderOnRepress",
                 kToFileMenu,
                 {'s', 's'},
                 7,
                 31,
                 " Software.DB {master}     ",
                 true},
        MoveCase{"FileHotLetters",
                 kToFileMenu,
                 {'v', 'f', 'P'},
                 6,
                 31,
                 " Personal.DB {master}     ",
                 false},
        MoveCase{
            "FileTodayNotOpened", kToFileMenu, {'t'}, 10, 31, " Today's Session        ► ", false},
        MoveCase{"FileEscapeLetterStays",
                 kToFileMenu,
                 {'E'},
                 12,
                 31,
                 " Escape                   ",
                 false},
        MoveCase{"FileIgnored",
                 kToFileMenu,
                 {'x', 'r', key::kLeft, key::kRight, key::kSpace, key::kHome},
                 4,
                 31,
                 " Business.DB {master}     ",
                 false},
        MoveCase{"SessionUpWraps", kToSessionMenu, {key::kUp}, 12, 64, " Escape     ", false},
        MoveCase{"SessionDownWraps",
                 kToSessionMenu,
                 {key::kUp, key::kDown},
                 4,
                 64,
                 " Business   ",
                 false},
        MoveCase{"SessionReviewNotStarted", kToSessionMenu, {'r'}, 10, 64, " Review   ► ", false},
        MoveCase{"SessionSoftwareReminder", kToSessionMenu, {'s'}, 7, 64, " Software   ", true},
        MoveCase{
            "SessionReminderClears", kToSessionMenu, {'s', key::kUp}, 6, 64, " Personal   ", false},
        MoveCase{
            "SessionHotLetters", kToSessionMenu, {'v', 'E', 'f'}, 5, 64, " Freestyle  ", false},
        MoveCase{"SessionIgnored",
                 kToSessionMenu,
                 {'t', 'x', key::kRight},
                 4,
                 64,
                 " Business   ",
                 false}),
    tagger::testing::ByCaseName);

struct LeaveCase {
  const char* name;
  std::vector<Key> keys;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingPrintFile : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingPrintFile, BackInMainMenuThenAFreshBox) {
  Scenario s;
  s.StartUp();
  Press(s, GetParam().keys);
  // Runs between the leaving keys and the next Enter. That Enter alone reopens the box because the
  // bar is still on Print File.
  s.Then([&] { ExpectMainMenuAfterPrintFile(s); });
  // Print File again: the box starts afresh on Business.
  s.Keys({key::kEnter});
  s.Run();
  EXPECT_EQ(s.ColorAt(4, 31), "7/0");
  // A red letter on Today's Session means neither the bar nor the dimming of an open session menu
  // was carried over.
  EXPECT_EQ(s.ColorAt(10, 32), "4/7");
  EXPECT_TRUE(s.AllColored(4, 63, 76, 1, 1));  // no session box
}

// Both menus are left by the Esc key and by the Escape entry. FileEsc goes to Software first, so
// the reminder is up and has to be cleared too. SessionEsc shows that one Esc closes both boxes,
// and SessionEscape reaches the last entry by wrapping Up from the first.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingPrintFile,
    ::testing::Values(LeaveCase{"FileEsc", {'p', key::kEnter, 's', key::kEsc}},
                      LeaveCase{"FileEscape", {'p', key::kEnter, 'e', key::kEnter}},
                      LeaveCase{"SessionEsc", {'p', key::kEnter, 't', key::kEnter, key::kEsc}},
                      LeaveCase{"SessionEscape",
                                {'p', key::kEnter, 't', key::kEnter, key::kUp, key::kEnter}}),
    tagger::testing::ByCaseName);

// The keys choose an entry whose data file the test never writes, which is what makes it missing.
struct MissingCase {
  const char* name;
  std::vector<Key> keys;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingFile : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingFile, CannotBeLocatedThenMainMenu) {
  Scenario s;
  s.StartUp();
  Press(s, GetParam().keys);
  // Checked while the message is still up, since the next key takes it away.
  s.Then([&] {
    EXPECT_EQ(s.Text(16, 30, 28), "┌──────────────────────────┐");
    EXPECT_EQ(s.Text(17, 30, 28), "│  File Cannot Be Located  │");
    EXPECT_EQ(s.ColorAt(17, 33), "15/4");
    EXPECT_EQ(s.terminal().beeps(), 1);
  });
  s.Keys({'x'});  // ends the pause
  s.Run();
  ExpectMainMenuAfterPrintFile(s);
  // These cells lie left of column 27, outside the area that the shared main menu check covers, so
  // they need their own.
  EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
  EXPECT_EQ(s.Text(21, 11, 2), "  ");
  EXPECT_EQ(s.Printed(), "");
}

// MasterSoftware has the reminder showing on row 17 when Enter is pressed, and the message must
// take over that same row.
INSTANTIATE_TEST_SUITE_P(
    Files, MissingFile,
    ::testing::Values(MissingCase{"Master", {'p', key::kEnter, key::kEnter}},
                      MissingCase{"MasterSoftware", {'p', key::kEnter, 's', key::kEnter}},
                      MissingCase{"Session",
                                  {'p', key::kEnter, 't', key::kEnter, 'v', key::kEnter}}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing
