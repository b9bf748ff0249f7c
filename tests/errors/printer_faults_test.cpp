// SPDX-License-Identifier: MIT
// Printer faults through the output channel, on FIFOs and files standing in for
// the printer: what the user sees, what reaches the printer, and the ways out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "displays/boxes.hpp"
#include "errors/error_handler.hpp"
#include "support/app_rig.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;

// The error line is active low, so a set LP_PERRORP means no error. A ready printer therefore
// needs both bits: losing LP_PSELECD reads as off-line, losing LP_PERRORP reads as an error, and
// adding LP_POUTPA reads as out of paper.
constexpr int kReady = LP_PSELECD | LP_PERRORP;

// Keys and checks are queued on the rig before the call that uses them, because PrintLine and
// OpenPort do not return until the box they put up has had its key. A queued check runs while that
// box is still on the screen, so it can read the text and also change status_ or the FIFO, as a
// user would at that moment.
class PrinterFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = (dir_ / "printer.out").string();
    std::ofstream(file_).flush();
    ASSERT_TRUE(fifo_.Make((dir_ / "printer.fifo").string()));
  }
  // The rig goes first, so that whatever its printer port does on closing still finds a reader on
  // the FIFO.
  void TearDown() override {
    rig_.reset();
    fifo_.CloseReader();
  }
  // An App whose four ports all lead to `path`, with the printer status word
  // taken from status_.
  AppRig& Rig(const std::string& path) {
    PortTable t = PortTable::AllTo(path);
    // The wait before a full pipe counts as a stall, kept short because the stall tests sit
    // through it.
    t.stall_timeout = Millis(30);
    // The lambda reads status_ when it is called, so a later assignment changes the printer's
    // state without building a new rig.
    PlayStatus(t, [this]() -> std::optional<int> { return status_; });
    // This destroys the rig of an earlier call, so a reference that call returned must not be used
    // again.
    rig_ = std::make_unique<AppRig>(t, dir_);
    Screen& s = rig_->scr;
    // The background is painted in colour 1 on 1, which lets a test tell from the colours that a
    // box has been taken away.
    s.Color(1, 1);
    s.Cls();
    DrawStatusPanel(s, "LPT1", "1 Inch");
    return *rig_;
  }
  // Reads the file afresh, in binary so that the "\r\n" endings can be compared, and so sees just
  // what has reached the file by now.
  std::string Printed() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The order matters: dir_ is initialised from temp_, and members are destroyed in reverse, so
  // the rig is gone before the directory object is.
  TempDir temp_{"tagger-printer"};
  fs::path dir_ = temp_.path();
  std::string file_;
  FifoPrinter fifo_;
  int status_ = kReady;
  std::unique_ptr<AppRig> rig_;
};

TEST_F(PrinterFaults, FaultMessageThenTheSameLineWhole) {
  struct Case {
    int status;
    bool print_flag;
    int row, col;
    const char* text;
  } cases[] = {
      {kReady | LP_POUTPA, false, 12, 31, "Out Of Labels: Insert New Labels/Press [Esc]"},
      {LP_PERRORP, false, 12, 31, "Device Fault:Put Printer On-Line/Press [Esc]"},  // off-line
      {LP_PSELECD, false, 12, 31, "Device Fault:Put Printer On-Line/Press [Esc]"},  // error
      // A feed inside a batch run: the batch messages, and the line still comes out.
      {kReady | LP_POUTPA, true, 17, 31, "   Out Of Labels / Esc   "},
      {LP_PERRORP, true, 17, 31, " Put Printer On-Line/Esc "},
  };
  // The file is emptied and the rig rebuilt for each case, so no output, flag or queued key
  // carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(file_).flush();
    AppRig& r = Rig(file_);
    r.st.PrintFlag = c.print_flag;
    r.printer.OpenPort(Port::kLpt1);
    status_ = kReady;
    r.printer.PrintLine("first");
    status_ = c.status;
    std::string shown, printed_meanwhile;
    r.Then([&] {
      // The row 12 messages are 44 characters long and the batch messages 25, so 44 cells are read
      // and cut to the expected length.
      shown = r.Text(c.row, c.col, 44).substr(0, std::string(c.text).size());
      printed_meanwhile = Printed();
      status_ = kReady;  // the user puts the printer right
    });
    r.Keys({key::kEsc});
    r.printer.PrintLine("second");
    EXPECT_EQ(shown, c.text);
    // Nothing of the second line may go out while the fault lasts; otherwise sending it again
    // after Esc would print that part twice.
    EXPECT_EQ(printed_meanwhile, "first\r\n");
    EXPECT_EQ(Printed(), "first\r\nsecond\r\n");
    EXPECT_EQ(r.st.PrintFlag, c.print_flag);
    if (!c.print_flag) {
      EXPECT_EQ(r.Text(12, 31, 44), std::string(44, ' '));
    }
  }
}

TEST_F(PrinterFaults, AbsentOrUnpluggedPrinterSkipsLinesAndNeverEnds) {
  AppRig& r = Rig(fifo_.path());
  r.st.PortName = {Port::kLpt2, true};
  std::vector<std::string> boxes;
  auto box = [&] { boxes.push_back(r.Text(14, 3, 74)); };
  r.Then(box);
  r.Keys({key::kEsc});
  r.printer.OpenPort(Port::kLpt2);  // no reader: ENXIO
  r.Then(box);
  // Plugging the printer in while the box waits does not rescue "one": its line is given up with
  // the box, and the drain below finds just "two".
  r.Then([&] { fifo_.OpenReader(); });  // plugged in while the box waits
  r.Keys({key::kEsc});
  r.printer.PrintLine("one");
  for (int row = 13; row <= 16; ++row) EXPECT_TRUE(r.AllColored(row, 3, 78, 1, 1)) << row;
  r.printer.PrintLine("two");
  EXPECT_EQ(fifo_.Drain(), "two\r\n");
  // With its last reader gone, a pipe refuses further writes. "three" is lost to the third box,
  // and "four" gets through once a reader is back.
  fifo_.CloseReader();  // unplugged mid-job
  r.Then(box);
  r.Keys({key::kEsc});
  r.printer.PrintLine("three");
  fifo_.OpenReader();
  r.printer.PrintLine("four");
  EXPECT_EQ(fifo_.Drain(), "four\r\n");
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& b : boxes)
    EXPECT_EQ(b, "│ Device Out: LPT2: Not Available.  Press [Esc]  Make Another Selection. │");
  EXPECT_TRUE(r.st.PrintFlag);
}

TEST_F(PrinterFaults, StalledPrinterTimesOut) {
  AppRig& r = Rig(fifo_.path());
  r.st.PortName = {Port::kCom1, true};
  // The line must be longer than the pipe has room for: with room for 4096 bytes, 4196 are sent
  // and the write cannot finish until someone reads.
  const int room = fifo_.OpenSmallReader();
  ASSERT_GT(room, 0);
  r.printer.OpenPort(Port::kCom1);
  std::string box;
  r.Then([&] { box = r.Text(14, 3, 20); });
  r.Keys({key::kEsc});
  r.printer.PrintLine(std::string(room + 100, 'x'));
  EXPECT_EQ(box, "│ Device Out: COM1: ");
  EXPECT_TRUE(r.st.PrintFlag);
  fifo_.Drain();  // the reader catches up
  r.printer.PrintLine("next");
  // Part of the stalled line may already be in the pipe, so just the end of the output is checked.
  EXPECT_TRUE(fifo_.Drain().ends_with("next\r\n"));
}

TEST_F(PrinterFaults, ScreenIsUpToDateBeforeAStalledWriteWaits) {
  AppRig& r = Rig(fifo_.path());
  r.st.PortName = {Port::kLpt1, false};
  const int room = fifo_.OpenSmallReader();
  ASSERT_GT(room, 0);
  r.printer.OpenPort(Port::kLpt1);
  const std::string line(room + 100, 'x');
  // One Esc for each stalled write: nobody reads the FIFO in between, so the second line stalls as
  // well.
  r.Keys({key::kEsc, key::kEsc});
  r.printer.PrintLine(line);  // stalls: the device-out box, Esc
  // The box is gone from the cells; the next stalled write must show that
  // before it waits, not after.
  Write(r.scr, 12, 31, {0, 3}, "Printing. . .");
  // The entry at this index will be the first one shown after this point, which is what the user
  // sees during the second wait.
  const std::size_t shown = r.term.shown.size();
  r.printer.PrintLine(line);
  ASSERT_GT(r.term.shown.size(), shown);
  const std::string& before_wait = r.term.shown[shown];
  EXPECT_NE(before_wait.find("Printing. . ."), std::string::npos);
  EXPECT_EQ(before_wait.find("Device Out"), std::string::npos);
}

TEST_F(PrinterFaults, PrinterThatNeverComesBackLeavesForTheMainMenu) {
  struct Case {
    bool in_print_file;
    bool print_flag;
    const char* text;
  } cases[] = {
      {false, false, "Device Fault:Put Printer On-Line/Press [Esc]"},
      {true, true, " Put Printer On-Line/Esc "},  // a feed of a batch run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_print_file);
    std::ofstream(file_).flush();
    AppRig& r = Rig(file_);
    r.st.PrintFlag = c.print_flag;
    r.st.PortName = {Port::kLpt1, true};
    r.printer.OpenPort(Port::kLpt1);
    r.files.OpenAppend(1, "PERSONAL.DB");
    r.files.OpenAppend(3, "PERSONAL.TMP");
    // Set after OpenPort, so that the fault meets the line and not the opening.
    status_ = LP_PERRORP;
    int messages = 0;
    // Queues kRetryLimit + 2 keys, one more than the messages expected. With a limit of 3 that is
    // five Escs for four messages, and the one left over shows that the asking stopped.
    for (int i = 0; i <= ErrorHandler::kRetryLimit + 1; ++i) {
      r.Then([&] {
        messages += r.Text(12, 31, 44).starts_with(c.text) || r.Text(17, 31, 25) == c.text;
      });
      r.Keys({key::kEsc});
    }
    // Held in optionals so that the scopes exist just in the batch case and outlive the try block.
    // They decide which exception ends the line: AbandonPrintFile inside them, BackToMainMenu
    // without them.
    std::optional<ErrorHandler::Scope> print_file, feed;
    if (c.in_print_file) {
      print_file.emplace(r.handler, Rule::kPrintFile);
      feed.emplace(r.handler, Rule::kInPlace);
    }
    bool to_menu = false, abandoned = false;
    try {
      r.printer.PrintLine("never");
    } catch (const BackToMainMenu&) {
      to_menu = true;
    } catch (const AbandonPrintFile& a) {
      abandoned = !a.retry;
    }
    EXPECT_EQ(to_menu, !c.in_print_file);
    EXPECT_EQ(abandoned, c.in_print_file);
    EXPECT_EQ(messages, ErrorHandler::kRetryLimit + 1);
    EXPECT_FALSE(r.script.Empty());  // one Esc to spare: it did not go on asking
    EXPECT_FALSE(r.st.PrintFlag);
    EXPECT_FALSE(r.st.AbortFlag);
    EXPECT_FALSE(r.files.IsOpen(1));
    EXPECT_FALSE(r.files.IsOpen(3));
    // Leaving closes the record files but keeps the printer port, so "later" prints below without
    // another OpenPort.
    EXPECT_EQ(r.printer.PortOpenOn(), Port::kLpt1);
    print_file.reset();
    feed.reset();
    status_ = kReady;
    r.printer.PrintLine("later");
    EXPECT_EQ(Printed(), "later\r\n");
  }
}

TEST_F(PrinterFaults, ClosedPrinterChannelLeavesAndIsReopened) {
  AppRig& r = Rig(file_);
  r.st.PortName = {Port::kLpt1, false};
  r.printer.OpenPort(Port::kLpt1);
  r.files.CloseAll();
  r.printer.Close();  // as after "File Is Already Opened"
  std::string box;
  r.Then([&] { box = r.Text(17, 30, 28); });
  r.Keys({'x'});
  // The line that finds the channel closed is given up, but the port is opened again before the
  // exception arrives, so the next line needs no OpenPort.
  EXPECT_THROW(r.printer.PrintLine("lost"), BackToMainMenu);
  EXPECT_EQ(box, "│  Stop Playing With Keys  │");
  EXPECT_TRUE(r.printer.IsOpen());
  r.printer.PrintLine("works");
  EXPECT_EQ(Printed(), "works\r\n");
}

}  // namespace
}  // namespace tagger::testing
