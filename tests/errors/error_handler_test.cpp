// SPDX-License-Identifier: MIT
// The error handler: every code's message, place, wait and ending, the two
// resumption rules, and the ways out of a failure that keeps coming back.
#include "errors/error_handler.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "terminal/cp437.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;

// How a call of the handler ended.
enum class Outcome { kRetry, kContinue, kEnd, kMainMenu, kAbandonRetry, kAbandonContinue };

// `code` by its number, as the user sees it.
Outcome Call(ErrorHandler& h, int code) {
  try {
    return h.Fail(static_cast<Failure>(code)) == Resolution::kRetry ? Outcome::kRetry
                                                                    : Outcome::kContinue;
  } catch (const ProgramEnd&) {
    return Outcome::kEnd;
  } catch (const BackToMainMenu&) {
    return Outcome::kMainMenu;
  } catch (const AbandonPrintFile& a) {
    return a.retry ? Outcome::kAbandonRetry : Outcome::kAbandonContinue;
  }
}

// Gives each test a rig over a temporary directory and a printer that is a plain file there. The
// tests script the keys beforehand, call the handler directly, then inspect the screen, flags and
// channels it left.
class Handler : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = (dir_ / "printer.out").string();
    std::ofstream(printer_).flush();
    rig_ = std::make_unique<AppRig>(PortTable::AllTo(printer_), dir_);
  }
  // The old rig is destroyed before the new one is built; assignment alone would have both alive
  // for a moment. References from an earlier call dangle afterwards. Files in the directory are
  // kept.
  AppRig& Fresh() {
    rig_.reset();
    rig_ = std::make_unique<AppRig>(PortTable::AllTo(printer_), dir_);
    return *rig_;
  }
  void TearDown() override { rig_.reset(); }
  // The main screen as a batch run or a label printing leaves it.
  void BusyScreen() {
    // Puts recognisable text into the areas the handler may clear, so that a check for blanks or
    // blue cannot pass on a screen that was empty anyway.
    Screen& s = rig_->scr;
    s.Color(1, 1);
    s.Border(1);
    s.Cls();
    DrawStatusPanel(s, "LPT1:", "1 Inch");
    Write(s, 17, 11, {0, 3}, "BUSINESS.DB");
    Write(s, 21, 10, {0, 3}, " 3");
    Write(s, 21, 19, {0, 3}, " 12");
    // Columns 27 to 80 are 54 cells. Their 15/2 is what LowerWorkAreaBlue later expects to find
    // still on row 14.
    for (int r = 3; r <= 23; ++r) Write(s, r, 27, {15, 2}, std::string(54, 'w'));
  }
  std::string Printed() const {
    std::ifstream in(printer_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Declared before dir_, which is initialised from it, and before rig_, so the directory outlives
  // the rig.
  TempDir temp_{"tagger-errors"};
  fs::path dir_ = temp_.path();
  std::string printer_;
  std::unique_ptr<AppRig> rig_;
};

struct CodeCase {
  int code;
  bool print_flag;
  bool abort_flag;
  bool review_flag;
  // The first cell of text, counted from 1; for a boxed message that is the box's left border.
  int row, col;
  const char* text;  // shown while the handler waits
  // Foreground/background of the cell one to the right of col, which lies inside the border of a
  // boxed message.
  const char* color;
  bool waits_for_esc;  // else a key pause that any key ends
  Outcome outcome;
  // Checks the state left behind, on the same rig and after the outcome has been compared.
  std::function<void(AppRig&)> after;
};

void StatusFieldsBlank(AppRig& r) {
  EXPECT_EQ(r.Text(17, 11, 13), std::string(13, ' '));
  EXPECT_EQ(r.Text(21, 11, 2), "  ");
  EXPECT_EQ(r.Text(21, 20, 2), "  ");
}
void LowerWorkAreaBlue(AppRig& r) {
  for (int row = 15; row <= 23; ++row) EXPECT_TRUE(r.AllColored(row, 27, 80, 1, 1)) << row;
  EXPECT_EQ(r.ColorAt(14, 27), "15/2");  // the upper part stays
}
void PromptErased(AppRig& r) {
  EXPECT_EQ(r.Text(12, 31, 44), std::string(44, ' '));
  EXPECT_TRUE(r.AllColored(12, 31, 74, 0, 3));
}
void DeviceOutGone(AppRig& r) {
  for (int row = 13; row <= 16; ++row) EXPECT_TRUE(r.AllColored(row, 3, 78, 1, 1)) << row;
  EXPECT_TRUE(r.st.PrintFlag);
}
void Ended(AppRig& r) {
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(r.AllColored(row, 1, 80, 7, 0)) << row;
  EXPECT_EQ(r.scr.RowText(12), std::string(80, ' '));
  EXPECT_EQ(r.scr.BorderColor(), 1);  // stays blue
  EXPECT_FALSE(r.printer.IsOpen());
}

const char* const kDeviceOut =
    "│ Device Out: LPT1: Not Available.  Press [Esc]  Make Another Selection. │";

const CodeCase kCodes[] = {
    {24, false, false, false, 14, 3, kDeviceOut, "15/4", true, Outcome::kContinue, DeviceOutGone},
    {68, false, false, false, 14, 3, kDeviceOut, "15/4", true, Outcome::kContinue, DeviceOutGone},
    {25, true, false, false, 17, 31, " Put Printer On-Line/Esc ", "0/7", true, Outcome::kRetry,
     [](AppRig& r) {
       EXPECT_FALSE(r.files.IsOpen(1));
       EXPECT_TRUE(r.printer.IsOpen());
       EXPECT_TRUE(r.st.AbortFlag);
       EXPECT_TRUE(r.st.PrintFlag);
       EXPECT_EQ(r.Text(21, 19, 3), "   ");
       StatusFieldsBlank(r);
       LowerWorkAreaBlue(r);
     }},
    {25, false, false, false, 12, 31, "Device Fault:Put Printer On-Line/Press [Esc]", "0/3", true,
     Outcome::kRetry,
     [](AppRig& r) {
       PromptErased(r);
       EXPECT_TRUE(r.files.IsOpen(1));
       EXPECT_FALSE(r.st.AbortFlag);
     }},
    {27, true, false, false, 17, 31, "   Out Of Labels / Esc   ", "0/7", true, Outcome::kRetry,
     [](AppRig& r) {
       EXPECT_FALSE(r.files.IsOpen(1));
       EXPECT_TRUE(r.st.AbortFlag);
       EXPECT_EQ(r.Text(21, 19, 3), "   ");
       StatusFieldsBlank(r);
       LowerWorkAreaBlue(r);
     }},
    {27, false, false, false, 12, 31, "Out Of Labels: Insert New Labels/Press [Esc]", "0/3", true,
     Outcome::kRetry, PromptErased},
    {51, false, false, false, 12, 31, "Internal Error: Program Stop/Press [Esc]    ", "0/3", true,
     Outcome::kEnd, Ended},
    {57, false, false, false, 12, 31, "Device I/O:Program Stop/Press [Esc]         ", "0/3", true,
     Outcome::kEnd, Ended},
    // Retrying on a channel that is closed would fail for ever: the main menu instead.
    {52, false, false, false, 17, 30, "│  Stop Playing With Keys  │", "15/4", false,
     Outcome::kMainMenu,
     [](AppRig& r) {
       EXPECT_FALSE(r.files.IsOpen(1));
       EXPECT_EQ(r.Text(21, 19, 1), " ");  // the Prn digits from column 20 only
       StatusFieldsBlank(r);
       LowerWorkAreaBlue(r);
     }},
    {53, false, true, true, 18, 32, "│  File Cannot Be Located  │", "15/4", false,
     Outcome::kContinue,
     [](AppRig& r) {
       EXPECT_FALSE(r.st.ReviewFlag);
       EXPECT_EQ(r.st.ReviewFileName, "");
       EXPECT_TRUE(r.st.AbortFlag);  // the review variant comes first
       EXPECT_EQ(r.Text(17, 11, 13), std::string(13, ' '));
       EXPECT_EQ(r.Text(21, 11, 1), "3");  // only the File field
       for (int row = 3; row <= 23; ++row) EXPECT_TRUE(r.AllColored(row, 27, 80, 1, 1)) << row;
     }},
    {53, false, true, false, 17, 35, "│   No Temp Files In Directory    │", "15/4", false,
     Outcome::kContinue,
     [](AppRig& r) {
       EXPECT_FALSE(r.st.AbortFlag);
       LowerWorkAreaBlue(r);
       EXPECT_EQ(r.Text(17, 11, 11), "BUSINESS.DB");  // the status fields stay
     }},
    {53, false, false, false, 17, 30, "│  File Cannot Be Located  │", "15/4", false,
     Outcome::kContinue,
     [](AppRig& r) {
       StatusFieldsBlank(r);
       EXPECT_EQ(r.Text(17, 30, 28), "│  File Cannot Be Located  │");  // left for the menu
     }},
    {55, false, false, false, 17, 30, "│  File Is Already Opened  │", "15/4", false,
     Outcome::kRetry,
     [](AppRig& r) {
       EXPECT_FALSE(r.files.IsOpen(1));
       EXPECT_FALSE(r.printer.IsOpen());
       EXPECT_FALSE(r.files.IsOpen(3));
       StatusFieldsBlank(r);
       LowerWorkAreaBlue(r);
     }},
    {61, false, false, false, 12, 31, "Error: Disk Is Full/Press [Esc]             ", "0/3", true,
     Outcome::kRetry, PromptErased},
    {70, false, false, false, 12, 31, "Error: Disk Is Write Protected/Press [Esc]  ", "0/3", true,
     Outcome::kRetry, PromptErased},
    {71, false, false, false, 12, 31, "Error: Drive Door Open/No Disk/Press [Esc]  ", "0/3", true,
     Outcome::kRetry, PromptErased},
    {72, false, false, false, 12, 31, "Error: Cannot Write To Disk/Press [Esc]     ", "0/3", true,
     Outcome::kRetry, PromptErased},
    // As "No Temp Files In Directory": the exit dialog goes on, its stop mark cleared.
    {75, false, true, false, 17, 35, "│ Temp Files In Use: Not Deleted  │", "15/4", false,
     Outcome::kContinue,
     [](AppRig& r) {
       EXPECT_FALSE(r.st.AbortFlag);
       LowerWorkAreaBlue(r);
       EXPECT_EQ(r.Text(17, 11, 11), "BUSINESS.DB");  // the status fields stay
     }},
};

TEST(FailureList, EveryCodeHasItsCaseWithNoFlagSet) {
  // A code added to the list without a case here, or a number changed, fails.
  for (const Failure f : kAllFailures) {
    const bool covered = std::any_of(std::begin(kCodes), std::end(kCodes), [&](const CodeCase& c) {
      return c.code == Number(f) && !c.print_flag && !c.review_flag;
    });
    EXPECT_TRUE(covered) << Number(f);
  }
}

TEST_F(Handler, EveryCodeShowsItsMessageWaitsAndEnds) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " PrintFlag " << c.print_flag
                                      << " AbortFlag " << c.abort_flag);
    AppRig& r = Fresh();
    BusyScreen();
    r.st.PortName = {Port::kLpt1, true};
    r.st.PrintFlag = c.print_flag;
    r.st.AbortFlag = c.abort_flag;
    r.st.ReviewFlag = c.review_flag;
    r.st.ReviewFileName = c.review_flag ? "PERSONAL.TMP" : "";
    r.printer.OpenPort(Port::kLpt1);
    r.files.OpenAppend(1, "BUSINESS.DB");
    const int len = static_cast<int>(Cp437(c.text).size());
    std::string shown, color, after_other_keys;
    r.Then([&] {
      shown = r.Text(c.row, c.col, len);
      color = r.ColorAt(c.row, c.col + 1);
    });
    r.Keys({'x', key::kEnter});
    r.Then([&] { after_other_keys = r.Text(c.row, c.col, len); });
    r.Keys({key::kEsc});
    const int beeps = r.script.beeps();
    EXPECT_EQ(Call(r.handler, c.code), c.outcome);
    EXPECT_EQ(Number(r.handler.ErrorCode), c.code);
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(r.script.beeps(), beeps + 1);
    if (c.waits_for_esc) {
      EXPECT_TRUE(r.script.Empty());  // other keys were read and did nothing
      EXPECT_EQ(after_other_keys, c.text);
    } else {
      EXPECT_FALSE(r.script.Empty());  // the first key ended the pause
    }
    c.after(r);
  }
}

TEST_F(Handler, UnknownCodeClearsShowsItsLineAndEnds) {
  AppRig& r = *rig_;
  BusyScreen();
  r.printer.OpenPort(Port::kLpt1);
  r.Keys({key::kEsc});
  EXPECT_EQ(Call(r.handler, 99), Outcome::kEnd);
  EXPECT_FALSE(r.script.Empty());  // the pause reads no key
  ASSERT_FALSE(r.term.shown.empty());
  // What stood on the screen during the pause: that line alone.
  std::string expected =
      std::string("Error: Unknown Factor Terminated Program") + std::string(40, ' ') + "\n";
  for (int row = 2; row <= 25; ++row) expected += std::string(80, ' ') + "\n";
  EXPECT_EQ(r.term.shown.back(), expected);
  EXPECT_EQ(r.scr.RowText(1), std::string(80, ' '));
  EXPECT_EQ(r.scr.BorderColor(), 0);
  EXPECT_TRUE(r.AllColored(1, 1, 80, 7, 0));
  EXPECT_FALSE(r.printer.IsOpen());
  // Trapping has stopped: a failure now ends at once, with no message.
  EXPECT_EQ(Call(r.handler, 61), Outcome::kEnd);
  EXPECT_EQ(r.scr.RowText(12), std::string(80, ' '));
}

TEST_F(Handler, FailureWhileHandlingEndsTheProgram) {
  AppRig& r = *rig_;
  BusyScreen();
  r.Then([&] { r.handler.Fail(code::kDiskMedia); });  // while the disk-full message waits
  EXPECT_EQ(Call(r.handler, 61), Outcome::kEnd);
  EXPECT_EQ(r.scr.RowText(12), std::string(80, ' '));  // not shown a second time
  EXPECT_TRUE(r.AllColored(12, 1, 80, 7, 0));
}

TEST_F(Handler, InsidePrintFileTheMenuCallIsRetriedOrLeft) {
  struct Case {
    int code;
    bool print_flag;
    Outcome outcome;
    bool abort_flag;  // after: set, it tells the menu the run was stopped
  } cases[] = {
      {25, true, Outcome::kAbandonRetry, true},     {27, true, Outcome::kAbandonRetry, true},
      {52, true, Outcome::kAbandonRetry, false},    {55, false, Outcome::kAbandonRetry, false},
      {61, false, Outcome::kAbandonRetry, false},   {24, true, Outcome::kAbandonContinue, false},
      {53, true, Outcome::kAbandonContinue, false}, {68, false, Outcome::kAbandonContinue, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    AppRig& r = Fresh();
    BusyScreen();
    r.st.PrintFlag = c.print_flag;
    r.st.ReviewFileName = "VIDEO.TMP";
    r.Keys({key::kEsc});
    ErrorHandler::Scope scope(r.handler, Rule::kPrintFile);
    EXPECT_EQ(Call(r.handler, c.code), c.outcome);
    // PrintFlag goes with the abandoned run; AbortFlag stays for the menu to find.
    EXPECT_FALSE(r.st.PrintFlag);
    EXPECT_EQ(r.st.ReviewFileName, "");
    EXPECT_EQ(r.st.AbortFlag, c.abort_flag);
  }
  // The routines shared with single-label printing keep the in-place rule.
  AppRig& r = Fresh();
  r.st.PrintFlag = true;
  r.Keys({key::kEsc});
  ErrorHandler::Scope print_file(r.handler, Rule::kPrintFile);
  ErrorHandler::Scope feed(r.handler, Rule::kInPlace);
  EXPECT_EQ(Call(r.handler, 27), Outcome::kRetry);
  EXPECT_EQ(r.handler.rule(), Rule::kInPlace);
}

}  // namespace
}  // namespace tagger::testing
