// SPDX-License-Identifier: MIT
// The Align Label item: the sample label on the screen and the test labels it prints.
#include <gtest/gtest.h>
#include <linux/lp.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

const std::string kSampleText =
    "Cedar Hollow Supply Co.   Branch\r\n"
    "--------------------------------\r\n"
    "Jane Q. Sample    Department (A)\r\n"
    "742 Willow Street  --  1st Floor\r\n"
    "Springdale, Anystate       12345\r\n";

// One test label: the five lines, then `blanks` lines holding one blank.
std::string TestLabel(int blanks) {
  std::string out = kSampleText;
  for (int i = 0; i < blanks; ++i) out += " \r\n";
  return out;
}

// Start-up with the size dialog answered by `size_keys`, then the bar is on
// Align Label and Enter opens it.
Scenario& OpenAlignment(Scenario& s, std::initializer_list<Key> size_keys) {
  s.Keys({key::kEsc, key::kEnter}).Keys(size_keys).Keys({key::kEnter});
  return s;
}

TEST(Alignment, ShowsInstructionsSampleAndQuestion) {
  Scenario s;
  OpenAlignment(s, {key::kEsc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(17, 11, 11), "Align Label");
  std::string rule;
  for (int i = 0; i < 46; ++i) rule += "─";
  EXPECT_EQ(s.Text(3, 29, 48), "┌" + rule + "┐");
  EXPECT_EQ(s.Text(11, 29, 48), "├" + rule + "┤");
  EXPECT_EQ(s.Text(5, 29, 48), "│  Displayed In The Window Below Is A Sample   │");
  EXPECT_EQ(s.Text(9, 29, 48), "│  Satisfaction.                               │");
  EXPECT_EQ(s.Text(12, 29, 48), "│  Print Test Label?   Yes    No               │");
  EXPECT_TRUE(s.AllColored(5, 29, 76, 15, 4));
  EXPECT_TRUE(s.AllColored(12, 50, 56, 0, 7));  // the bar on Yes
  EXPECT_EQ(s.ColorAt(12, 59), "14/4");         // N
  EXPECT_EQ(s.ColorAt(13, 77), "0/0");          // right shadow
  EXPECT_TRUE(s.AllColored(14, 30, 78, 0, 0));  // bottom shadow
  EXPECT_EQ(s.Text(17, 31, 32), "Cedar Hollow Supply Co.   Branch");
  EXPECT_EQ(s.Text(21, 31, 32), "Springdale, Anystate       12345");
  EXPECT_TRUE(s.AllColored(19, 31, 62, 0, 7));
  for (int r = 17; r <= 21; ++r) EXPECT_EQ(s.Text(r, 69, 8), "│ Nrml │") << r;
  EXPECT_EQ(s.Text(16, 29, 1), "┌");
  EXPECT_FALSE(s.screen().CursorVisible());
  EXPECT_EQ(s.Printed(), "");
}

struct SizeCase {
  const char* name;
  std::vector<Key> size_keys;  // answers to the start-up size dialog
  int blanks;                  // blank lines after the five text lines
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class TestLabelSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TestLabelSizes, EnterAtOncePrintsOneLabelOfTheSize) {
  Scenario s;
  s.Keys({key::kEsc, key::kEnter});
  for (Key k : GetParam().size_keys) s.Keys({k});
  s.Keys({key::kEnter, key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), TestLabel(GetParam().blanks));
  // The question is back with the bar on Yes.
  EXPECT_EQ(s.Text(12, 29, 48), "│  Print Test Label?   Yes    No               │");
  EXPECT_TRUE(s.AllColored(12, 50, 56, 0, 7));
  EXPECT_EQ(s.ColorAt(12, 52), "0/7");
  EXPECT_EQ(s.ColorAt(12, 59), "14/4");
  EXPECT_TRUE(s.AllColored(12, 31, 49, 15, 4));
  EXPECT_TRUE(s.AllColored(12, 60, 75, 15, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TestLabelSizes,
    ::testing::Values(SizeCase{"OneInch", {key::kEsc}, 1},                         // 6 lines
                      SizeCase{"OneAndAHalfInch", {key::kRight, key::kEnter}, 4},  // 9 lines
                      SizeCase{
                          "TwoAndThreeQuarterInch", {key::kLeft, key::kEnter}, 13}),  // 18 lines
    tagger::testing::ByCaseName);

TEST(Alignment, RepeatedEnterPrintsOneLabelEach) {
  Scenario s;
  OpenAlignment(s, {key::kEsc}).Keys({key::kEnter, key::kEnter, key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), TestLabel(1) + TestLabel(1) + TestLabel(1));
}

TEST(Alignment, SizeChangedWithF3AppliesToTheNextLabel) {
  Scenario s;
  // First label in 1 Inch; F3, Down, Down to 2-3/4 Inch, Enter; second label.
  OpenAlignment(s, {key::kEsc})
      .Keys({key::kEnter, key::kF3, key::kDown, key::kDown, key::kEnter, key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), TestLabel(1) + TestLabel(13));
  EXPECT_EQ(s.Text(20, 11, 10), "2-3/4 Inch");
  EXPECT_TRUE(s.AllColored(12, 50, 56, 0, 7));
}

TEST(Alignment, PrinterThatStaysOutGivesUpTheTestLabelAndAsksAgain) {
  Scenario s;
  bool paper_out = true;
  PlayStatus(s.ports(), [&]() -> std::optional<int> {
    return paper_out ? LP_PSELECD | LP_PERRORP | LP_POUTPA : LP_PSELECD | LP_PERRORP;
  });
  OpenAlignment(s, {key::kEsc}).Keys({key::kEnter});
  for (int i = 1; i <= 4; ++i) {
    s.Then([&, i] {
      EXPECT_EQ(s.Text(12, 31, 44), "Out Of Labels: Insert New Labels/Press [Esc]") << i;
    });
    s.Keys({key::kEsc});
  }
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), "Given Up: Test Label Not Printed/Press [Esc]");
    EXPECT_EQ(s.ColorAt(12, 31), "0/3");
  });
  s.Keys({'x', key::kEsc});  // only Esc answers it
  s.Then([&] {
    // Still in the alignment: the question is back, whole, with the bar on Yes.
    EXPECT_EQ(s.Text(12, 29, 48), "│  Print Test Label?   Yes    No               │");
    EXPECT_TRUE(s.AllColored(12, 31, 49, 15, 4));
    EXPECT_TRUE(s.AllColored(12, 50, 56, 0, 7));
    EXPECT_EQ(s.Text(17, 31, 23), "Cedar Hollow Supply Co.");
    paper_out = false;  // labels loaded
  });
  s.Keys({key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), TestLabel(1));
}

// A Device Out box in one test label leaves no mark of a batch run: a fault in
// the next test label gets the single label's message on the prompt line, not
// a Print File run's in the label window.
TEST(Alignment, FaultAfterADeviceOutGetsTheTestLabelsMessage) {
  Scenario s;
  FifoPrinter printer((s.dir() / "printer.fifo").string());
  s.ports() = PortTable::AllTo(printer.path());
  bool off_line = false;
  PlayStatus(s.ports(), [&]() -> std::optional<int> {
    return off_line ? LP_PERRORP : LP_PSELECD | LP_PERRORP;
  });
  printer.OpenReader();
  OpenAlignment(s, {key::kEsc});
  s.Then([&] { printer.CloseReader(); });  // unplugged
  s.Keys({key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 5, 11), "Device Out:");
    printer.OpenReader();  // plugged in while the box waits
  });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 32, 17), "Print Test Label?");
    off_line = true;
  });
  s.Keys({key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), "Device Fault:Put Printer On-Line/Press [Esc]");
    EXPECT_EQ(s.Text(17, 31, 23), "Cedar Hollow Supply Co.");
    off_line = false;
  });
  s.Keys({key::kEsc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(12, 32, 17), "Print Test Label?");
  EXPECT_EQ(s.Text(17, 11, 11), "Align Label");
  EXPECT_TRUE(printer.Drain().ends_with(TestLabel(1)));
}

struct LeaveCase {
  const char* name;
  std::vector<Key> keys;  // after the question is up
  std::string printed;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingAlignment : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingAlignment, ReturnsToTheMainMenu) {
  Scenario s;
  OpenAlignment(s, {key::kEsc});
  for (Key k : GetParam().keys) s.Keys({k});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), GetParam().printed);
  EXPECT_TRUE(s.AllColored(5, 27, 80, 1, 1));
  EXPECT_TRUE(s.AllColored(18, 27, 80, 1, 1));
  EXPECT_EQ(s.ColorAt(10, 4), "7/0");  // the bar on Align Label again
  EXPECT_EQ(s.Text(17, 11, 11), "           ");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LeavingAlignment,
    ::testing::Values(LeaveCase{"Esc", {key::kEsc}, ""},
                      LeaveCase{"NThenEnter", {'n', key::kEnter}, ""},
                      LeaveCase{"RightThenEnter", {key::kRight, key::kEnter}, ""},
                      LeaveCase{"PrintThenEsc", {key::kEnter, key::kEsc}, TestLabel(1)},
                      LeaveCase{"NThenYThenEnterThenLeftEnter",
                                {'n', 'Y', key::kEnter, key::kLeft, key::kEnter},
                                TestLabel(1)}),
    tagger::testing::ByCaseName);

TEST(Alignment, LetterNOnlyMovesTheBar) {
  Scenario s;
  OpenAlignment(s, {key::kEsc}).Keys({'n', 'x', key::kUp});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_TRUE(s.AllColored(12, 57, 62, 0, 7));  // the bar on No
  EXPECT_EQ(s.Text(12, 50, 7), "  Yes  ");      // plain text with its letter
  EXPECT_EQ(s.ColorAt(12, 52), "14/4");
  EXPECT_TRUE(s.AllColored(12, 50, 51, 15, 4));
  EXPECT_EQ(s.Printed(), "");
}

}  // namespace
}  // namespace tagger::testing
