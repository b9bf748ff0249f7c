// SPDX-License-Identifier: MIT
// The start-up screen, the main menu and the exit flow, run as a user would.
#include <gtest/gtest.h>

#include <cstring>

#include "records/record_files.hpp"
#include "support/case_name.hpp"
#include "support/scenario.hpp"
#include "tagger_version.hpp"

namespace tagger::testing {
namespace {

// StartUp queues the keys that accept the start-up defaults and Run plays them; it returns -1 when
// the keys are spent and the program is still waiting. Rows and columns count from 1, Text counts
// screen cells rather than UTF-8 bytes, and a colour reads foreground/background, so "7/0" is 7 on
// 0.
TEST(StartUp, MainScreenAfterAcceptingDefaults) {
  Scenario s;
  s.StartUp();
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Row(1),
            "  Pinewood Tag Composer   ≡   Change ►  Printer Port = [F2]  Label Size = [F3]  ");
  EXPECT_TRUE(s.AllColored(1, 1, 80, 15, 4));
  EXPECT_EQ(s.Text(3, 3, 22), "┌────────────────────┐");
  EXPECT_EQ(s.Text(13, 3, 22), "└────────────────────┘");
  EXPECT_EQ(s.Text(10, 4, 20), " Align Label      ► ");
  EXPECT_EQ(s.ColorAt(10, 4), "7/0");  // the bar on Align Label
  EXPECT_EQ(s.ColorAt(4, 5), "4/7");   // hot letter A
  EXPECT_EQ(s.Text(19, 3, 22), "│ Port: LPT1         │");
  EXPECT_EQ(s.Text(20, 3, 22), "│ Size: 1 Inch       │");
  EXPECT_EQ(s.ColorAt(19, 11), "0/3");
  EXPECT_EQ(s.ColorAt(14, 4), "0/0");  // menu box shadow
  // In 1 on 1 a character has the colour of its ground, so these rows look blank whatever
  // characters their cells hold.
  for (int row : {2, 24, 25}) EXPECT_TRUE(s.AllColored(row, 1, 80, 1, 1)) << row;
  EXPECT_TRUE(s.AllColored(5, 27, 80, 1, 1));
  EXPECT_FALSE(s.screen().CursorVisible());
}

TEST(StartUp, StartScreenShowsReleaseTitleAndPanels) {
  Scenario s;
  EXPECT_EQ(s.Run(), -1);  // waits in the port dialog
  const std::string title =
      std::string("  Pinewood Tag Composer   ≡   Release ") + kVersion + "   ≡   ";
  // The width is worked out in cells: 38 up to the end of "Release ", the version's own length,
  // then 7 for the blanks and the sign after it, which makes 45 plus the version.
  EXPECT_EQ(s.Text(1, 1, 45 + static_cast<int>(std::strlen(kVersion))), title);
  EXPECT_EQ(s.Text(4, 42, 35), "│  Printing Port Default =  LPT1  │");
  EXPECT_EQ(s.Text(9, 42, 35), "│ 1-LPT1  2-LPT2   3-COM1  4-COM2 │");
  // Column 44 is the 1 of 1-LPT1, where the bar starts; column 52 is the 2 of 2-LPT2, a digit
  // outside the bar in its hot colour.
  EXPECT_EQ(s.ColorAt(9, 44), "0/7");
  EXPECT_EQ(s.ColorAt(9, 52), "15/3");
  EXPECT_EQ(s.Text(9, 3, 35), "│  «  Contact: A. N. Example  »   │");
}

TEST(StartUp, PrinterReadyBoxIgnoresEverythingButEnter) {
  Scenario s;
  s.Keys({key::kEsc, 'x', key::kEsc, key::kF3, key::kUp});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(14, 3, 74),
            "│  Please Take This Moment To Put Your Printer On-Line:  [Enter] Cont..  │");
  s.Keys({key::kEnter});
  Scenario t;
  // The first Esc accepts the port, and 'x', Esc and F3 then meet the printer-ready box. Enter
  // alone gets past it, so the size dialog with its bar on [A] proves that the three keys before
  // it were neither acted on nor kept for later.
  t.Keys({key::kEsc, 'x', key::kEsc, key::kF3, key::kEnter});
  EXPECT_EQ(t.Run(), -1);
  EXPECT_EQ(t.Text(21, 6, 23), "  [A] 1 Inch Standard  ");
  EXPECT_EQ(t.ColorAt(21, 6), "7/0");
}

struct MoveCase {
  const char* name;
  std::vector<Key> keys;
  int bar_row;
  const char* bar_text;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MainMenuMoves : public ::testing::TestWithParam<MoveCase> {};

// Each case starts with the bar on Align Label in row 10, where StartUp leaves it. The items lie
// in rows 4 to 7, 9, 10 and 12; rows 8 and 11 hold no item.
TEST_P(MainMenuMoves, BarLandsOnItem) {
  Scenario s;
  s.StartUp();
  for (Key k : GetParam().keys) s.Keys({k});
  s.Run();
  EXPECT_EQ(s.Text(GetParam().bar_row, 4, 20), GetParam().bar_text);
  EXPECT_EQ(s.ColorAt(GetParam().bar_row, 4), "7/0");
  // Exactly one item carries the bar.
  int bars = 0;
  // Each comparison adds 0 or 1. All nine rows inside the box are looked at, separators too, so a
  // bar left behind on the old row makes the sum 2.
  for (int r = 4; r <= 12; ++r) bars += s.ColorAt(r, 4) == "7/0";
  EXPECT_EQ(bars, 1);
}

// Cases that could pass without a move start elsewhere: 'e' first takes the bar to row 12, so that
// 'l' has to bring it back to row 10. "UpWraps" goes to Address in row 4 first, and Up from there
// lands in row 12.
INSTANTIATE_TEST_SUITE_P(
    Keys, MainMenuMoves,
    ::testing::Values(MoveCase{"StartsOnAlignLabel", {}, 10, " Align Label      ► "},
                      MoveCase{"Up", {key::kUp}, 9, " Print File       ► "},
                      MoveCase{"DownSkipsTheSeparator", {key::kDown}, 12, " Exit Program     ► "},
                      MoveCase{"DownWraps", {key::kDown, key::kDown}, 4, " Address          ► "},
                      MoveCase{"UpWraps", {'a', key::kUp}, 12, " Exit Program     ► "},
                      MoveCase{"HotF", {'f'}, 5, " Freestyle          "},
                      MoveCase{"HotUpperS", {'S'}, 6, " Software         ► "},
                      MoveCase{"HotV", {'v'}, 7, " VideoCassette      "},
                      MoveCase{"HotP", {'p'}, 9, " Print File       ► "},
                      MoveCase{"HotLOfAlign", {'e', 'l'}, 10, " Align Label      ► "},
                      MoveCase{"HotUpperE", {'E'}, 12, " Exit Program     ► "},
                      MoveCase{"IgnoredKeys",
                               {key::kHome, key::kEnd, key::kLeft, key::kRight, key::kPgUp,
                                key::kPgDn, key::kF1, key::kF10, 'x', '1', key::kTab},
                               10,
                               " Align Label      ► "}),
    tagger::testing::ByCaseName);

// 'a' puts the bar on Address and 'f' takes it off again. The row must then be drawn in two
// colours, 4/7 for the hot letter in column 5 and 0/7 from column 6 on, not in one colour
// throughout.
TEST(MainMenu, LeavingAnItemRestoresItsHotLetter) {
  Scenario s;
  s.StartUp().Keys({'a', 'f'});
  s.Run();
  EXPECT_EQ(s.Text(4, 4, 20), " Address          ► ");
  EXPECT_EQ(s.ColorAt(4, 5), "4/7");
  EXPECT_EQ(s.ColorAt(4, 6), "0/7");
  EXPECT_EQ(s.ColorAt(10, 11), "4/7");  // Align Label's L
}

TEST(Exit, EscEscReturnsWithBarWhereItWas) {
  Scenario s;
  s.WriteFile("PERSONAL.TMP", "x");
  s.StartUp().Keys({'f', key::kEsc});
  s.Run();
  EXPECT_EQ(s.Text(8, 35, 35), "│  Kill Temp File?   Yes    No    │");
  EXPECT_EQ(s.ColorAt(8, 61), "0/7");
  EXPECT_EQ(s.ColorAt(8, 56), "14/4");
  EXPECT_EQ(s.ColorAt(11, 36), "0/0");

  Scenario t;
  t.WriteFile("PERSONAL.TMP", "x");
  // 'f' moves the bar to row 5, the first Esc opens the kill question, the second goes on to the
  // exit question and the third returns to the menu. Neither Esc may count as a Yes, so the file
  // stays.
  t.StartUp().Keys({'f', key::kEsc, key::kEsc, key::kEsc});
  t.Run();
  EXPECT_TRUE(t.Exists("PERSONAL.TMP"));
  EXPECT_EQ(t.ColorAt(5, 4), "7/0");
  EXPECT_TRUE(t.AllColored(8, 27, 80, 1, 1));
}

// The match is on upper-case .TMP and on files: lower.tmp and the directory DIR.TMP have to
// survive. At the exit question the bar starts on No, hence the Left before the last Enter. Run
// gives 0 here because the program itself ended.
TEST(Exit, YesYesDeletesOnlyTmpFilesAndEnds) {
  Scenario s;
  for (const char* f : {"PERSONAL.TMP", "OTHER.TMP", "BUSINESS.DB", "lower.tmp"})
    s.WriteFile(f, "x");
  std::filesystem::create_directory(s.dir() / "DIR.TMP");
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter, key::kLeft, key::kEnter});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_FALSE(s.Exists("PERSONAL.TMP"));
  EXPECT_FALSE(s.Exists("OTHER.TMP"));
  EXPECT_TRUE(s.Exists("BUSINESS.DB"));
  EXPECT_TRUE(s.Exists("lower.tmp"));
  EXPECT_TRUE(s.Exists("DIR.TMP"));
  for (int r = 1; r <= 25; ++r) EXPECT_TRUE(s.AllColored(r, 1, 80, 7, 0)) << r;
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  EXPECT_EQ(s.screen().BorderColor(), 0);
}

TEST(Exit, NoTempFilesMessageThenExitQuestion) {
  Scenario s;
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter});
  // The message is gone again once the pause ends, so it is read by a hook that Run calls between
  // the Enter before it and the 'x' after it.
  s.Then([&] { EXPECT_EQ(s.Text(17, 35, 35), "│   No Temp Files In Directory    │"); });
  s.Keys({'x'});  // ends the pause
  s.Run();
  EXPECT_EQ(s.Text(8, 35, 35), "│  Exit Program?     Yes    No    │");
  EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));
}

TEST(Exit, StayingAfterKillReopensThePrinter) {
  Scenario s;
  s.WriteFile("VIDEO.TMP", "x");
  // Kill Yes, Exit No: back in the menu with the printer usable and no abort pending.
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter, key::kEnter});
  s.Run();
  EXPECT_FALSE(s.Exists("VIDEO.TMP"));
  EXPECT_EQ(s.ColorAt(10, 4), "7/0");
  EXPECT_EQ(s.Text(19, 11, 4), "LPT1");
}

TEST(Exit, StayingAfterKillReopensTheChosenPort) {
  Scenario s;
  s.WriteFile("VIDEO.TMP", "x");
  s.WriteFile("com1.out", "");
  // COM1 gets a file of its own, so the output shows which port was opened again: com1.out must
  // have grown while Printed, which reads LPT1's output, stays empty.
  s.ports().devices[Port::kCom1] = {(s.dir() / "com1.out").string()};
  // F2 to COM1, then Kill Yes, Exit No; Align Label prints a test label.
  s.StartUp().Keys({key::kF2, key::kDown, key::kDown, key::kEnter});
  s.Keys({key::kEsc, 'y', key::kEnter, key::kEnter});
  s.Keys({'l', key::kEnter, key::kEnter, key::kEsc});
  s.Run();
  EXPECT_NE(s.File("com1.out"), "");
  EXPECT_EQ(s.Printed(), "");  // nothing on LPT1
}

TEST(Exit, AnotherCopyInTheDirectoryKeepsItsSessionFiles) {
  struct NoSink final : FailureSink {
    Resolution Fail(Failure) override { return Resolution::kContinue; }
  } sink;
  Scenario s;
  s.WriteFile("VIDEO.TMP", "x");
  // Held by a pointer so that the hook below can end the second copy in the middle of the run. The
  // hooks capture locals by reference and run inside s.Run, while those locals still exist.
  auto other = std::make_unique<RecordFiles>(sink, s.dir());  // a second copy runs
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 35, 35), "│ Temp Files In Use: Not Deleted  │");
    EXPECT_EQ(s.ColorAt(17, 36), "15/4");
  });
  s.Keys({'x'});  // ends the pause
  s.Then([&] {
    EXPECT_EQ(s.Text(8, 35, 35), "│  Exit Program?     Yes    No    │");
    EXPECT_TRUE(s.Exists("VIDEO.TMP"));
    other.reset();  // the other copy has ended
  });
  // Staying, then leaving again: now the files go.
  s.Keys({key::kEnter, key::kEsc, 'y', key::kEnter});
  s.Then([&] { EXPECT_FALSE(s.Exists("VIDEO.TMP")); });
  s.Keys({key::kEnter});
  s.Run();
  // Counts the directory's entries. Neither copy may leave a file of its own behind once it has
  // ended.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.dir()), {}),
            1);  // printer.out only
}

TEST(Exit, PortChosenWithF2AtTheExitQuestionIsKept) {
  Scenario s;
  s.WriteFile("VIDEO.TMP", "x");
  // Kill Yes; at "Exit Program?" F2 opens LPT1 again; then No. The exit flow
  // must not open it a second time ("File Is Already Opened").
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter, key::kF2, key::kEnter, key::kEnter});
  s.Then([&] {
    // An error could appear anywhere on the screen, so each of the 25 rows is searched.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.Row(r).find("Already"), std::string::npos) << r;
    EXPECT_EQ(s.Text(19, 11, 4), "LPT1");
  });
  // Align Label prints a test label: the port works.
  s.Keys({'l', key::kEnter, key::kEnter, key::kEsc});
  s.Run();
  EXPECT_NE(s.Printed(), "");
}

}  // namespace
}  // namespace tagger::testing
