// SPDX-License-Identifier: MIT
// The printing routines on channel 2: what they send, and that a failing line
// inside the shared feed and wide-layout routines is dealt with in place even
// while a batch run's rule is in force.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "errors/error_handler.hpp"
#include "labels/label_printing.hpp"
#include "support/app_rig.hpp"
#include "support/failing_calls.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

class PrintRoutines : public ::testing::Test {
 protected:
  explicit PrintRoutines(std::string port_path = "")
      : rig(PortTable::AllTo(port_path.empty() ? Out().string() : port_path), dir_) {}
  std::filesystem::path Out() const { return dir_ / "printer.out"; }
  std::string Printed() const {
    std::ifstream in(Out(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  TempDir temp_{"tagger-print"};
  std::filesystem::path dir_ = [this] {
    std::ofstream(temp_ / "printer.out").flush();
    return temp_.path();
  }();
  AppRig rig;
  ScriptedTerminal& terminal = rig.script;
  State& state = rig.st;
  ErrorHandler& handler = rig.handler;
  Printer& printer = rig.printer;
  RecordFiles& files = rig.files;
  App& app = rig.app;
};

TEST_F(PrintRoutines, CopySendsTheLayoutOfTheSizeAndDiskFlag) {
  const Fields software{"Prog", "1", "", "Title", "1", "2", "Co"};
  const Fields business{"ACME", "", "1 Rd", "", "Mesa", "AZ", "85201"};
  std::string expected;
  printer.OpenPort(Port::kLpt1);
  for (LabelSize size : {kOneInch, kOneAndHalfInch, kTwoAndThreeQuarterInch}) {
    for (bool disk : {false, true}) {
      state.LabelSize = size;
      state.DiskFlag = disk;
      PrintLabelCopy(app, Info(Kind::kSoftware), software);
      PrintLabelCopy(app, Info(Kind::kBusiness), business);
      expected += LabelCopyBytes(Kind::kSoftware, software, size, disk);
      expected += LabelCopyBytes(Kind::kBusiness, business, size, disk);
    }
  }
  EXPECT_EQ(Printed(), expected);
}

// A wide label left part way by a batch run whose printer went away: the
// stock gets the rest of its eighteen lines, the last ending its condensed
// mode, before the next line once the printer is back.
TEST_F(PrintRoutines, WideLabelLeftPartWayEndsItsModesOnTheStock) {
  const PrintedLabel label = PrintedLines(Info(Kind::kSoftware), Fields{"Prog"}, kOneInch, true);
  ASSERT_EQ(label.lines.size(), 18u);
  printer.OpenPort(Port::kLpt1);
  FailingCalls calls;
  calls.write_fails = [](int n) { return n == 10 ? EPIPE : 0; };  // unplugged at line 10
  terminal.Push(key::kEsc);
  ErrorHandler::Scope batch(handler, Rule::kPrintFile);
  state.PrintFlag = "T";
  EXPECT_THROW(PrintLabelLines(app, label), AbandonPrintFile);
  printer.PrintLine("next");
  std::string sent;
  for (int i = 0; i < 9; ++i) sent += std::string(label.lines[i]) + "\r\n";
  const std::string got = Printed();
  ASSERT_EQ(got.substr(0, sent.size()), sent);
  std::size_t line_ends = 0;
  for (std::size_t at = got.find("\r\n"); at != std::string::npos; at = got.find("\r\n", at + 2))
    ++line_ends;
  EXPECT_EQ(line_ends, 19u);
  EXPECT_TRUE(got.ends_with("\r\n\x1b\x12\r\nnext\r\n"))
      << ::testing::PrintToString(got.substr(sent.size()));
}

class PrintToMissingDevice : public PrintRoutines {
 protected:
  PrintToMissingDevice() : PrintRoutines("/nonexistent-tagger-dir/lp") {}
};

TEST_F(PrintToMissingDevice, SharedRoutinesSkipLinesAloneAndEndABatchRunAtOnce) {
  // Printing one label, each failing line is skipped after its own box. In a
  // batch run the first failing line ends the run, after one box, whichever
  // routine meets it.
  // The feeds of both sizes alone (their label's body taken off), and a whole
  // wide label: the lines the shared routine sends.
  auto feed = [](LabelSize size) {
    PrintedLabel label = PrintedLines(Info(Kind::kBusiness), Fields{}, size, false);
    label.lines.erase(label.lines.begin(), label.lines.begin() + 6);
    label.body = 0;
    return label;
  };
  struct Case {
    const char* name;
    PrintedLabel label;
    int lines;
  } cases[] = {
      {"FeedThreeLines", feed(kOneAndHalfInch), 3},
      {"FeedTwelveLines", feed(kTwoAndThreeQuarterInch), 12},
      {"WideSoftwareLabel", PrintedLines(Info(Kind::kSoftware), Fields{}, kOneInch, true), 18},
  };
  terminal.Push(key::kEsc);
  printer.OpenPort(Port::kLpt1);  // not opened: every write tries again and fails
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int beeps = terminal.beeps();
    for (int i = 0; i < c.lines; ++i) terminal.Push(key::kEsc);
    EXPECT_NO_THROW(PrintLabelLines(app, c.label));
    EXPECT_TRUE(terminal.Empty());
    EXPECT_EQ(terminal.beeps() - beeps, c.lines);

    terminal.Push(key::kEsc);
    terminal.Push(key::kEsc);  // to spare
    ErrorHandler::Scope batch(handler, Rule::kPrintFile);
    state.PrintFlag = true;
    files.OpenAppend(1, "PERSONAL.DB");
    bool abandoned = false;
    try {
      PrintLabelLines(app, c.label);
    } catch (const AbandonPrintFile& a) {
      abandoned = !a.retry;
    }
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(terminal.beeps() - beeps, c.lines + 1);
    EXPECT_FALSE(terminal.Empty());
    EXPECT_FALSE(files.IsOpen(1));
    EXPECT_FALSE(state.PrintFlag);
    EXPECT_EQ(handler.rule(), Rule::kPrintFile);
    terminal.ReadKey(std::nullopt);  // the spare Esc
  }
}

}  // namespace
}  // namespace tagger::testing
