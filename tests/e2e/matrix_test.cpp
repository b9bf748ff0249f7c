// SPDX-License-Identifier: MIT
// Every terminal type the program is meant for, with and without a UTF-8
// locale: the main screen, the Business form and a red box read back, and the
// keys sent as that terminal sends them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <tuple>

#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

// The bytes a terminal sends for its keys (hex pairs), with the modes the
// program sets: the xterm family and tmux in keypad-transmit mode, the Linux
// console and the VT220 without it. The VT220 has Find and Select where a PC
// keyboard has Home and End.
struct KeyBytes {
  const char* up;
  const char* down;
  const char* home;
  const char* end;
  const char* f2;
  const char* f3;
};

constexpr KeyBytes kXtermKeys{"1b 4f 41", "1b 4f 42", "1b 4f 48",
                              "1b 4f 46", "1b 4f 51", "1b 4f 52"};
constexpr KeyBytes kTmuxKeys{"1b 4f 41",    "1b 4f 42", "1b 5b 31 7e",
                             "1b 5b 34 7e", "1b 4f 51", "1b 4f 52"};
constexpr KeyBytes kLinuxKeys{"1b 5b 41",    "1b 5b 42",    "1b 5b 31 7e",
                              "1b 5b 34 7e", "1b 5b 5b 42", "1b 5b 5b 43"};
constexpr KeyBytes kVt220Keys{"1b 5b 41",    "1b 5b 42", "1b 5b 31 7e",
                              "1b 5b 34 7e", "1b 4f 51", "1b 4f 52"};

struct Terminal {
  const char* term;
  bool colour;  // false: a monochrome terminal
  // What the program sends for ► without UTF-8: the alternate character
  // set's arrow where the terminal has one, else ncurses' '>'.
  char arrow;
  const KeyBytes* keys;
  // Runs of single lines go out in the alternate character set in UTF-8 too
  // (the terminfo entry has no U8: the terminal honours it there).
  bool lines_in_acs;
};

constexpr Terminal kTerminals[] = {
    {"xterm-256color", true, '>', &kXtermKeys, true},
    {"xterm", true, '>', &kXtermKeys, true},
    {"xterm-16color", true, '>', &kXtermKeys, true},
    {"tmux-256color", true, '+', &kTmuxKeys, false},
    {"screen", true, '+', &kTmuxKeys, false},
    {"linux", true, '+', &kLinuxKeys, false},
    {"vt220", false, '>', &kVt220Keys, true},
};

// The alternate character set's letter for a single-line glyph, or 0.
char LineLetter(std::string_view glyph) {
  static const std::pair<std::string_view, char> kLines[] = {{"┌", 'l'}, {"┐", 'k'}, {"└", 'm'},
                                                             {"┘", 'j'}, {"│", 'x'}, {"─", 'q'},
                                                             {"├", 't'}, {"┤", 'u'}};
  for (auto [from, to] : kLines)
    if (glyph == from) return to;
  return 0;
}

void PrintTo(const Terminal& t, std::ostream* os) { *os << "TERM=" << t.term; }

// The locale the program starts in.
struct Lang {
  const char* value;
};
void PrintTo(const Lang& l, std::ostream* os) { *os << "LANG=" << l.value; }

using MatrixCase = std::tuple<Terminal, Lang>;

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info) {
  return CaseNameOf(std::string(std::get<0>(info.param).term) + "_" +
                    std::get<1>(info.param).value);
}

// How a cell looks, for telling two cells apart.
auto Look(const Cell& c) { return std::tuple(c.fg, c.bg, c.bold, c.underline, c.reverse); }

constexpr int kBlue = 1;

class MatrixTest : public ::testing::TestWithParam<MatrixCase> {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::string probe = std::string("infocmp ") + Term().term + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
      GTEST_SKIP() << "no terminfo entry for " << Term().term << " (apt-get install ncurses-term)";
    Launch launch;
    launch.term = Term().term;
    launch.lang = std::get<1>(GetParam()).value;
    t_ = std::make_unique<TmuxTerminal>(launch);
  }
  void TearDown() override { t_.reset(); }

  const Terminal& Term() const { return std::get<0>(GetParam()); }
  bool Utf8() const { return std::string_view(std::get<1>(GetParam()).value) != "C"; }
  const KeyBytes& KeysOf() const { return *Term().keys; }

  // What the program sends for a screen text: the text itself in UTF-8, else
  // lines in the alternate character set and ASCII look-alikes.
  std::string Sent(std::string_view text) const {
    if (Utf8()) return std::string(text);
    static const std::pair<std::string_view, char> kFallback[] = {
        {"┌", 'l'}, {"┐", 'k'}, {"└", 'm'}, {"┘", 'j'}, {"│", 'x'},
        {"─", 'q'}, {"├", 't'}, {"┤", 'u'}, {"≡", '='}};
    std::string out;
    while (!text.empty()) {
      std::string_view g = NextGlyph(text);
      char ascii = 0;
      for (auto [from, to] : kFallback)
        if (g == from) ascii = to;
      if (g == "►") ascii = Term().arrow;
      out += ascii ? std::string(1, ascii) : std::string(g);
    }
    return out;
  }

  // Expects the program's pane to hold `text` from (row, col). On a UTF-8
  // screen a line may have gone out as either its glyph or its line letter.
  void ExpectText(const Grid& pane, int row, int col, std::string_view text) const {
    std::string want = Sent(text);
    std::string got;
    int c = col;
    for (std::string_view rest = want; !rest.empty(); ++c) {
      std::string_view g = NextGlyph(rest);
      std::string shown = pane.Text(row, c, 1);
      if (Utf8() && Term().lines_in_acs && shown.size() == 1 && shown[0] == LineLetter(g))
        shown = std::string(g);
      got += shown;
    }
    EXPECT_EQ(got, want) << "row " << row << ", column " << col;
  }

  // Expects the cell to look like PC colours fg on bg. Without colours a grey
  // background is reverse video and a bright foreground bold.
  void ExpectPen(const Grid& g, int row, int col, int fg, int bg) const {
    const Cell& c = g.At(row, col);
    if (Term().colour) {
      EXPECT_TRUE(g.Looks(row, col, fg, bg)) << "row " << row << ", column " << col << ": "
                                             << g.ColorAt(row, col) << ", want " << fg << "/" << bg;
      return;
    }
    EXPECT_EQ(c.reverse, bg == 7) << "reverse video at row " << row << ", column " << col;
    if (c.glyph != " ") {
      EXPECT_EQ(c.bold, fg >= 8) << "bold at row " << row << ", column " << col;
    }
  }

  // Sends keys as hex pairs, one key per item.
  void Send(std::initializer_list<const char*> keys) {
    for (const char* k : keys) t_->Hex(k);
  }

  bool Await(const std::string& text) { return t_->WaitForText(text).has_value(); }

  // Accepts the three start-up questions; returns the main screen.
  std::optional<Grid> ToMainScreen() {
    if (!Await("Printing Port Default =  LPT1")) return std::nullopt;
    Send({kEsc});
    if (!Await("Please Take This Moment To Put Your Printer On-Line:")) return std::nullopt;
    Send({kEnter});
    if (!Await("Label Default = 1 Inch")) return std::nullopt;
    Send({kEsc});
    return t_->WaitFor(
        [](const Grid& g) {
          return g.Contains("Printer Port = [F2]") && !g.Contains("Label Default") &&
                 BarRow(g) == 10;
        },
        "the main screen");
  }

  // The one item row whose second letter looks unlike all the others': the
  // bar; 0 when there is no such row.
  static int BarRow(const Grid& g) {
    constexpr int kItems[] = {4, 5, 6, 7, 9, 10, 12};
    int bar = 0;
    for (int r : kItems) {
      int alike = 0;
      for (int o : kItems) alike += Look(g.At(o, 6)) == Look(g.At(r, 6));
      if (alike == 1) {
        if (bar) return 0;
        bar = r;
      }
    }
    return bar;
  }

  // True when the field at (row, 11) stands out from the panel around it.
  static bool Lit(const Grid& g, int row) {
    const Cell &field = g.At(row, 11), &panel = g.At(row, 23);
    return field.bg != panel.bg || field.reverse != panel.reverse;
  }

  std::optional<Grid> WaitBar(int row) {
    return t_->WaitFor([row](const Grid& g) { return BarRow(g) == row; },
                       "the bar on row " + std::to_string(row));
  }

  static constexpr const char* kEsc = "1b";
  static constexpr const char* kEnter = "0d";
  std::unique_ptr<TmuxTerminal> t_;
};

INSTANTIATE_TEST_SUITE_P(Terminals, MatrixTest,
                         ::testing::Combine(::testing::ValuesIn(kTerminals),
                                            ::testing::Values(Lang{"C.UTF-8"}, Lang{"C"})),
                         CaseName);

TEST_P(MatrixTest, MainScreenFormAndRedBoxReadBack) {
  auto main = ToMainScreen();
  ASSERT_TRUE(main);
  Grid pane = t_->CaptureProgram();
  ExpectText(pane, 1, 1,
             "  Pinewood Tag Composer   ≡   Change ►  Printer Port = [F2]  Label Size = [F3]  ");
  const char* menu[] = {
      "┌────────────────────┐", "│ Address          ► │", "│ Freestyle          │",
      "│ Software         ► │", "│ VideoCassette      │", "│ ────────────────── │",
      "│ Print File       ► │", "│ Align Label      ► │", "│ ────────────────── │",
      "│ Exit Program     ► │", "└────────────────────┘"};
  for (int r = 3; r <= 13; ++r) ExpectText(pane, r, 3, menu[r - 3]);
  const char* panel[] = {"┌────────────────────┐", "│ File:              │",
                         "├────────────────────┤", "│ Port: LPT1         │",
                         "│ Size: 1 Inch       │", "│  Qty:     Prn:     │",
                         "└────────────────────┘"};
  for (int r = 16; r <= 22; ++r) ExpectText(pane, r, 3, panel[r - 16]);
  // The terminal draws lines, whichever way they were sent.
  EXPECT_EQ(main->At(3, 3).glyph, "┌");
  EXPECT_EQ(main->At(16, 24).glyph, "┐");

  ExpectPen(*main, 1, 3, 15, 4);   // title
  ExpectPen(*main, 3, 3, 0, 7);    // menu frame
  ExpectPen(*main, 5, 6, 0, 7);    // item text
  ExpectPen(*main, 5, 5, 4, 7);    // hot letter F
  ExpectPen(*main, 10, 6, 7, 0);   // the bar on Align Label
  ExpectPen(*main, 16, 3, 15, 3);  // status panel frame
  ExpectPen(*main, 19, 11, 0, 3);  // Port field
  if (Term().colour) {
    EXPECT_EQ(main->At(14, 4).bg, 0);  // shadow
    for (int r : {2, 24, 25}) EXPECT_TRUE(main->AllBackground(r, 1, 80, kBlue)) << "row " << r;
  } else {
    EXPECT_TRUE(main->At(5, 5).underline) << "a hot letter stands out by more than reverse video";
  }
  EXPECT_NE(Look(main->At(5, 5)), Look(main->At(5, 6))) << "the hot letter";
  EXPECT_EQ(BarRow(*main), 10);

  Send({kEsc});
  auto red = t_->WaitForText("Kill Temp File?");
  ASSERT_TRUE(red);
  pane = t_->CaptureProgram();
  ExpectText(pane, 6, 35, "┌─────────────────────────────────┐");
  ExpectText(pane, 7, 35, "│                                 │");
  ExpectText(pane, 8, 35, "│  Kill Temp File?   Yes    No    │");
  ExpectText(pane, 10, 35, "└─────────────────────────────────┘");
  ExpectPen(*red, 6, 35, 15, 4);
  ExpectPen(*red, 8, 38, 15, 4);  // K
  ExpectPen(*red, 8, 56, 14, 4);  // Y
  ExpectPen(*red, 8, 63, 0, 7);   // the bar on No
  EXPECT_NE(Look(red->At(8, 63)), Look(red->At(8, 57))) << "the bar against the box";
  if (Term().colour) {
    // Yellow and white on red are both bright: without colours both are bold.
    EXPECT_NE(Look(red->At(8, 56)), Look(red->At(8, 57))) << "the hot letter Y";
  }

  Send({kEsc});
  ASSERT_TRUE(t_->WaitForText("Exit Program?"));
  Send({kEsc});
  ASSERT_TRUE(
      t_->WaitFor([](const Grid& g) { return !g.Contains("Exit Program?"); }, "the menu again"));
  Send({"61", kEnter});
  ASSERT_TRUE(t_->WaitForText("Business"));
  Send({"62", kEnter});
  auto form = t_->WaitForText("Attention");
  ASSERT_TRUE(form);
  pane = t_->CaptureProgram();
  const char* frame[] = {"┌──────────────────────────────────────────────┐",
                         "│ Company   ►                                : │",
                         "│ Attention ►                          :       │",
                         "│ Address   ►                                : │",
                         "│ Address   ►                                : │",
                         "│ City      ►                      :           │",
                         "│ State     ►    :                             │",
                         "│ Zip       ►       :                          │",
                         "├──────────────────────────────────────────────┤",
                         "│                                              │",
                         "└──────────────────────────────────────────────┘"};
  for (int r = 3; r <= 13; ++r) ExpectText(pane, r, 29, frame[r - 3]);
  ExpectText(pane, 17, 11, "Address  (B)");
  ExpectPen(*form, 3, 29, 15, 3);  // frame
  ExpectPen(*form, 5, 31, 0, 3);   // caption
  ExpectPen(*form, 5, 43, 0, 3);   // an empty field
  ExpectPen(*form, 12, 50, 0, 3);  // the message row
  if (Term().colour) {
    for (int r = 3; r <= 13; ++r) EXPECT_TRUE(form->AllBackground(r, 79, 80, kBlue)) << "row " << r;
  }
}

TEST_P(MatrixTest, KeysAct) {
  const KeyBytes& k = KeysOf();
  ASSERT_TRUE(ToMainScreen());

  // The arrows move the bar; Home and End do nothing in the menu, and the Up
  // after them shows they were read and passed over.
  Send({k.down});
  ASSERT_TRUE(WaitBar(12));
  Send({k.up, k.up});
  ASSERT_TRUE(WaitBar(9));
  Send({k.home, k.end, k.down});
  auto g = WaitBar(10);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->Contains("Kill Temp File?"));

  // F2: the Port field becomes a bar of its own; the arrows move it.
  auto field = [this](int row, std::string text, bool lit) {
    return t_->WaitFor(
        [=](const Grid& s) { return s.Text(row, 11, 12) == text && Lit(s, row) == lit; },
        "\"" + text + "\"" + (lit ? " lit" : "") + " on row " + std::to_string(row));
  };
  Send({k.f2});
  g = field(19, "LPT1:       ", true);
  ASSERT_TRUE(g);
  ExpectPen(*g, 19, 11, 0, 7);
  Send({k.down});
  ASSERT_TRUE(field(19, "LPT2:       ", true));
  Send({k.up, kEnter});
  g = field(19, "LPT1:       ", false);
  ASSERT_TRUE(g);
  ExpectPen(*g, 19, 11, 0, 3);

  // F3: the same for the Size field.
  Send({k.f3});
  g = field(20, "1 Inch      ", true);
  ASSERT_TRUE(g);
  ExpectPen(*g, 20, 11, 0, 7);
  Send({kEnter});
  ASSERT_TRUE(field(20, "1 Inch      ", false));

  // Esc asks the way out; two more go back to the menu.
  Send({kEsc});
  ASSERT_TRUE(t_->WaitForText("Kill Temp File?"));
  Send({kEsc});
  ASSERT_TRUE(t_->WaitForText("Exit Program?"));
  Send({kEsc});
  ASSERT_TRUE(t_->WaitFor([](const Grid& s) { return !s.Contains("Exit Program?"); }, "the menu"));

  // Backspace as DEL (127) in one field and as Ctrl+H (8) in the next.
  Send({"61", kEnter});
  ASSERT_TRUE(t_->WaitForText("Business"));
  Send({"62", kEnter});
  ASSERT_TRUE(t_->WaitForText("Attention"));
  Send({"41", "42", "7f", kEnter, "41", "42", "08", kEnter});
  g = t_->WaitFor([](const Grid& s) { return s.Text(5, 43, 3) == "A  "; },
                  "\"A\" in the Attention field");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Text(4, 43, 3), "A  ");
}

}  // namespace
}  // namespace tagger::e2e
