// SPDX-License-Identifier: MIT
// The real binary and the conventions of the terminal it runs on: the letters
// of code page 437 typed as such, a Latin-1 locale's own characters, NO_COLOR,
// keys under the too-small notice, Esc in Review, a signal exit without
// padding, and the cursor resting where the user looks.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"
#include "support/temp_dir.hpp"

namespace tagger::e2e {
namespace {

namespace fs = std::filesystem;

class Conventions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

// A record of `fields` empty fields but the first ones given.
std::string Record(std::vector<std::string> given, std::size_t fields) {
  given.resize(fields);
  std::string out;
  for (std::size_t i = 0; i < fields; ++i) out += (i ? ",\"" : "\"") + given[i] + "\"";
  return out + "\r\n";
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// True when `haystack` holds `needle`.
bool Holds(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// é, ü and ß typed on a UTF-8 terminal are saved and printed as code page 437
// bytes (130, 129, 225); € has no byte there and is refused with a beep.
TEST_F(Conventions, CodePageLettersAreTypedSavedAndPrinted) {
  TmuxTerminal t(Launch{});
  ASSERT_TRUE(ToMainScreen(t));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("Freestyle ►"));
  Type(t, "Caf\xc3\xa9 Z\xc3\xbcrich\r");
  ASSERT_TRUE(t.WaitForText("Café Zürich"));
  const int bells = t.Bells();
  Type(t,
       "Stra\xc3\x9f"
       "e \xe2\x82\xac"
       "5\r");
  ASSERT_TRUE(t.WaitForText("Straße 5"));
  EXPECT_EQ(t.Bells(), bells + 1) << "the euro sign is refused with a beep";
  Type(t, "\r\r\r");
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Print Label Now?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("How Many Copies? ["));
  Type(t, "1\r");
  ASSERT_TRUE(t.WaitForText("Revise This Entry?"));
  const std::string record = Record({"Caf\x82 Z\x81rich",
                                     "Stra\xe1"
                                     "e 5"},
                                    5);
  EXPECT_EQ(FileBytes(t.dir() / "FREESTYL.DB"), record);
  EXPECT_EQ(FileBytes(t.dir() / "FREESTYL.TMP"), record);
  const std::string printed = FileBytes(t.lp0()).value_or("");
  EXPECT_TRUE(Holds(printed, "Caf\x82 Z\x81rich")) << printed;
  EXPECT_TRUE(Holds(printed,
                    "Stra\xe1"
                    "e 5"))
      << printed;
}

// Makes a Latin-1 locale of this machine's locale sources in `dir`; "" on
// success, else why not.
std::string MakeLatin1Locale(const fs::path& dir) {
  std::string cmd = "localedef -i de_DE -f ISO-8859-1 '" + (dir / "de_DE.ISO-8859-1").string() +
                    "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return "localedef cannot make de_DE.ISO-8859-1 here";
  return "";
}

// In a Latin-1 locale the screen gets Latin-1's own ß and ö, not look-alikes,
// and a key that sends Latin-1's ö is the letter ö (code page 437's 148).
TEST_F(Conventions, Latin1LocaleShowsAndTypesItsOwnLetters) {
  tagger::testing::TempDir locale_dir("tagger-e2e-locale");
  const fs::path& locales = locale_dir.path();
  if (std::string why = MakeLatin1Locale(locales); !why.empty()) GTEST_SKIP() << why;
  Launch l;
  l.lang = "de_DE.ISO-8859-1";
  l.env = {"LOCPATH=" + locales.string()};
  TmuxTerminal t(l);
  WriteFile(t.dir() / "PERSONAL.TMP", Record({"Anna Gro\xe1", "1 Ring", "", "K\x94ln"}, 6));
  ASSERT_TRUE(ToMainScreen(t));
  t.Keys({"p", "Enter", "t", "Enter", "r", "Enter"});
  ASSERT_TRUE(t.WaitForText(" Review "));
  t.Keys({"p", "Enter"});
  ASSERT_TRUE(t.WaitForText("Spacebar To View"));
  ASSERT_TRUE(t.WaitForText("1 Ring"));
  const std::string out = t.Output();
  EXPECT_TRUE(Holds(out, "Anna Gro\xdf")) << "Latin-1's ß";
  EXPECT_TRUE(Holds(out, "K\xf6ln")) << "Latin-1's ö";
  EXPECT_FALSE(Holds(out, "GroB"));
  t.Keys({"Escape"});  // out of the viewer, then out of Review (and so Print File)
  ASSERT_TRUE(
      t.WaitFor([](const Grid& g) { return !g.Contains("Spacebar To View"); }, "the Review menu"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor([](const Grid& g) { return OnMainMenu(g, 9); }, "the main menu"));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("Freestyle"));
  Type(t, "K\xf6ln\r\r\r\r\r");
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Print Label Now?"));
  EXPECT_EQ(FileBytes(t.dir() / "FREESTYL.TMP"), Record({"K\x94ln"}, 5));
  t.Keys({"Escape"});
}

// The start-up questions accepted, without looking at colours; the main screen.
std::optional<Grid> PastStartUp(TmuxTerminal& t) {
  return ToMainScreen(t, [](const Grid& g) {
    return g.Contains("Printer Port = [F2]") && !g.Contains("Label Default");
  });
}

// NO_COLOR set and not empty: the monochrome look (reverse video for the grey
// menu, bold for bright letters, no colour anywhere). Set but empty, it asks
// for nothing.
TEST_F(Conventions, NoColorChoosesTheMonochromeLook) {
  {
    Launch l;
    l.env = {"NO_COLOR=1"};
    TmuxTerminal t(l);
    auto g = PastStartUp(t);
    ASSERT_TRUE(g);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_TRUE(g->At(r, c).fg == -1 && g->At(r, c).bg == -1)
            << "a colour at row " << r << ", column " << c << ": " << g->ColorAt(r, c);
    EXPECT_TRUE(g->At(5, 6).reverse) << "the grey menu";
    EXPECT_FALSE(g->At(10, 6).reverse) << "the bar on Align Label";
    EXPECT_TRUE(g->At(5, 5).underline) << "a hot letter";
    EXPECT_TRUE(g->At(1, 3).bold) << "the title's bright letters";
  }
  {
    Launch l;
    l.env = {"NO_COLOR="};
    TmuxTerminal t(l);
    auto g = ToMainScreen(t);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ColorAt(1, 3), "15/4");
  }
}

// While the terminal is too small for the screen, the notice stands in for
// it and a key is dropped with a beep: Enter at "Save This Entry?" saves
// nothing. At 40 columns the notice goes on two rows, its numbers whole.
TEST_F(Conventions, KeysUnderTheTooSmallNoticeAreDropped) {
  TmuxTerminal t(Launch{});
  ASSERT_TRUE(ToMainScreen(t));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("Freestyle ►"));
  Type(t, "unseen\r\r\r\r\r");
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  t.Resize(60, 20);
  ASSERT_TRUE(t.WaitForText("Please make the terminal at least 80 x 25 (it is 60 x 20)"));
  const int bells = t.Bells();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor([&](const Grid&) { return t.Bells() == bells + 1; }, "a beep"));
  t.Resize(40, 25);
  auto narrow = t.WaitForText("80 x 25 (it is 40 x 25)");
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->Text(1, 1, 33), "Please make the terminal at least");
  EXPECT_EQ(narrow->Text(2, 1, 23), "80 x 25 (it is 40 x 25)");
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  EXPECT_FALSE(fs::exists(t.dir() / "FREESTYL.DB"));
  EXPECT_FALSE(fs::exists(t.dir() / "FREESTYL.TMP"));
  t.Keys({"Enter"});  // now seen: saved
  ASSERT_TRUE(t.WaitForText("Print Label Now?"));
  EXPECT_EQ(FileBytes(t.dir() / "FREESTYL.TMP"), Record({"unseen"}, 5));
}

// A session file of 300 labels is left after the second with Esc, back in the
// Review menu; the next Esc leaves Review (for the main menu).
TEST_F(Conventions, EscLeavesReview) {
  TmuxTerminal t(Launch{});
  std::string records;
  for (int i = 1; i <= 300; ++i) records += Record({"Label " + std::to_string(i)}, 5);
  WriteFile(t.dir() / "FREESTYL.TMP", records);
  ASSERT_TRUE(ToMainScreen(t));
  t.Keys({"p", "Enter", "t", "Enter", "r", "Enter"});
  ASSERT_TRUE(t.WaitForText(" Review "));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("Label 1 "));
  t.Keys({"Space"});
  ASSERT_TRUE(t.WaitForText("Label 2 "));
  t.Keys({"Escape"});
  auto menu = t.WaitFor(
      [](const Grid& g) { return g.Contains(" Review ") && !g.Contains("Spacebar To View"); },
      "the Review menu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->ColorAt(7, 30), "7/0");  // the bar on Freestyle
  EXPECT_EQ(menu->Text(17, 11, 13), std::string(13, ' '));
  t.Keys({"Escape"});
  EXPECT_TRUE(t.WaitFor([](const Grid& g) { return OnMainMenu(g, 9); }, "the main menu"));
}

// Ended by a signal on a VT100, whose terminfo strings carry padding: the
// restore sends the strings without it ("$<2>" would show as text).
TEST_F(Conventions, SignalExitOnAVt100SendsNoPadding) {
  Launch l;
  l.term = "vt100";
  TmuxTerminal t(l);
  ASSERT_TRUE(PastStartUp(t));
  pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  auto g = t.WaitForText(TmuxTerminal::ExitLine(128 + SIGTERM));
  ASSERT_TRUE(g);
  const std::string out = t.Output();
  EXPECT_FALSE(Holds(out, "$<")) << "padding in the output";
  EXPECT_FALSE(g->Contains("$<"));
}

struct CursorStop {
  const char* term;
};

class CursorOnScreen : public Conventions, public ::testing::WithParamInterface<CursorStop> {};

// The hidden cursor on a few screens of the real terminal (rows and columns
// 0-based as tmux counts): the menu bar, an answer bar, the viewer window, a
// message box, and the bar again after F2 was left.
TEST_P(CursorOnScreen, RestsWhereTheUserLooks) {
  Launch l;
  l.term = GetParam().term;
  l.lp0 = Launch::Lp0::kFifoWithoutReader;
  TmuxTerminal t(l);
  WriteFile(t.dir() / "FREESTYL.TMP", Record({"viewed"}, 5));
  auto at = [&](const char* where, const std::string& want) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(t.WaitFor([&](const Grid&) { return t.Pane("#{cursor_y},#{cursor_x}") == want; },
                          std::string("the cursor at ") + want));
    EXPECT_FALSE(t.CursorVisible());
  };
  // The printer is not there: the Device Out box at the first open.
  ASSERT_TRUE(t.WaitForText("Device Out:"));
  at("Device Out", "13,3");
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Printing Port Default =  LPT1"));
  ASSERT_TRUE(t.WaitForText("Device Out:"));
  t.Keys({"Escape"});
  ASSERT_TRUE(PastStartUp(t));
  at("main menu", "9,3");
  t.Keys({"F2"});
  ASSERT_TRUE(t.WaitFor([&](const Grid&) { return t.Pane("#{cursor_y}") == "18"; }, "F2"));
  t.Keys({"Escape"});
  at("main menu after F2", "9,3");
  t.Keys({"p", "Enter", "t", "Enter", "r", "Enter"});
  ASSERT_TRUE(t.WaitForText(" Review "));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("viewed"));
  at("viewer", "16,29");
  t.Keys({"Escape"});
  at("Review menu", "6,29");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorOnScreen,
                         ::testing::Values(CursorStop{"xterm-256color"}, CursorStop{"vt220"}),
                         [](const auto& info) { return CaseNameOf(info.param.term); });

}  // namespace
}  // namespace tagger::e2e
