// The printing routines on channel 2: what they send, and that a failing line
// inside the shared feed and wide-layout routines is dealt with in place even
// while a batch run's rule is in force.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "errors/error_handler.hpp"
#include "labels/layouts.hpp"
#include "support/label_bytes.hpp"
#include "support/app_rig.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

class PrintRoutines : public ::testing::Test {
 protected:
  explicit PrintRoutines(std::string port_path = "")
      : rig(PortTable::AllTo(port_path.empty() ? Out().string() : port_path), ".") {}
  std::filesystem::path Out() const { return dir_ / "printer.out"; }
  std::string Printed() const {
    std::ifstream in(Out(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  ~PrintRoutines() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_ = [] {
    char tmpl[] = "/tmp/tagger-print-XXXXXX";
    std::filesystem::path d = ::mkdtemp(tmpl);
    std::ofstream(d / "printer.out").flush();
    return d;
  }();
  AppRig rig;
  ScriptedTerminal& terminal = rig.script;
  State& state = rig.st;
  ErrorHandler& handler = rig.handler;
  Channels& channels = rig.ch;
  App& app = rig.app;
};

TEST_F(PrintRoutines, CopySendsTheLayoutOfTheSizeAndDiskFlag) {
  const Fields software{"Prog", "1", "", "Title", "1", "2", "Co"};
  const Fields business{"ACME", "", "1 Rd", "", "Mesa", "AZ", "85201"};
  std::string expected;
  channels.OpenPort("LPT1:");
  for (const char* size : {kOneInch, kOneAndHalfInch, kTwoAndThreeQuarterInch}) {
    for (const char* disk : {"", "T"}) {
      state.LabelSize = size;
      state.DiskFlag = disk;
      PrintLabelCopy(app, Kind::kSoftware, software);
      PrintLabelCopy(app, Kind::kBusiness, business);
      expected += LabelCopyBytes(Kind::kSoftware, software, size, *disk == 'T');
      expected += LabelCopyBytes(Kind::kBusiness, business, size, *disk == 'T');
    }
  }
  EXPECT_EQ(Printed(), expected);
}

class PrintToMissingDevice : public PrintRoutines {
 protected:
  PrintToMissingDevice() : PrintRoutines("/nonexistent-tagger-dir/lp") {}
};

TEST_F(PrintToMissingDevice, SharedRoutinesSkipFailingLinesInPlace) {
  // One device-out box for the open and for each line, each left with Esc.
  for (int i = 0; i < 1 + 3 + 12 + 18; ++i) terminal.Push(key::kEsc);
  channels.OpenPort("LPT1:");  // not opened: every write tries again and fails
  ErrorHandler::Scope batch(handler, Rule::kPrintFile);
  // The feeds of both sizes without their bodies, and a whole wide label.
  PrintedLabel feed15 = PrintedLines(Kind::kBusiness, Fields{}, kOneAndHalfInch, false);
  PrintedLabel feed275 = PrintedLines(Kind::kBusiness, Fields{}, kTwoAndThreeQuarterInch, false);
  feed15.lines.erase(feed15.lines.begin(), feed15.lines.begin() + 6);
  feed275.lines.erase(feed275.lines.begin(), feed275.lines.begin() + 6);
  feed15.body = feed275.body = 0;
  EXPECT_NO_THROW({
    PrintLabelLines(app, feed15);
    PrintLabelLines(app, feed275);
    PrintLabelLines(app, PrintedLines(Kind::kSoftware, Fields{}, kOneInch, true));
  });
  EXPECT_TRUE(terminal.Empty());
  EXPECT_EQ(handler.rule(), Rule::kPrintFile);
  EXPECT_EQ(state.PrintFlag, "T");
}

}  // namespace
}  // namespace tagger::testing
