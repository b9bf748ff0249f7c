// SPDX-License-Identifier: MIT
// The printer port's failure side: which code each failing operation hands
// over, what a retry or a skip sends, and what every label that starts takes
// on the stock.
#include "printer/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/sys_calls.hpp"
#include "support/failing_calls.hpp"
#include "support/failure_log.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/temp_dir.hpp"

namespace tagger {
namespace {

using testing::FailureLog;
using testing::TempDir;

namespace fs = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fifo_.Make((dir_ / "printer").string()));
    PortTable t = PortTable::AllTo(fifo_.path());
    t.stall_timeout = Millis(30);
    printer_ = std::make_unique<Printer>(sink_, t);
  }
  void TearDown() override {
    printer_.reset();
    fifo_.CloseReader();
  }

  TempDir temp_{"tagger-printer"};
  fs::path dir_ = temp_.path();
  testing::FifoPrinter fifo_;
  FailureLog sink_;
  std::unique_ptr<Printer> printer_;
};

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrinterTest, PortMisuse) {
  printer_->PrintLine("x");  // never opened
  fifo_.OpenReader();
  printer_->OpenPort(Port::kLpt1);
  printer_->OpenPort(Port::kLpt2);
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kBadFileNumber, code::kFileAlreadyOpen}));
  EXPECT_EQ(printer_->PortOpenOn(), Port::kLpt1);
}

TEST_F(PrinterTest, PrinterAbsentThenPluggedInLater) {
  sink_.answer = [&](int) {
    return sink_.codes.size() == 1 ? Resolution::kRetry : Resolution::kContinue;
  };
  printer_->OpenPort(Port::kLpt1);  // no reader: unavailable; retried once, then skipped
  printer_->PrintLine("lost");      // still none: unavailable again, not a closed channel
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kDeviceUnavailable, code::kDeviceUnavailable,
                                           code::kDeviceUnavailable}));
  fifo_.OpenReader();
  printer_->PrintLine("first");
  EXPECT_EQ(fifo_.Drain(), "first\r\n");
  fifo_.CloseReader();  // unplugged mid-job
  printer_->PrintLine("dropped");
  fifo_.OpenReader();
  printer_->PrintLine("second");
  EXPECT_EQ(fifo_.Drain(), "second\r\n");
  EXPECT_EQ(sink_.codes.size(), 4u);
  EXPECT_EQ(sink_.codes.back(), code::kDeviceUnavailable);
}

TEST_F(PrinterTest, RetriedLineSendsOnlyItsRest) {
  const int room = fifo_.OpenSmallReader();
  ASSERT_GT(room, 0);
  printer_->OpenPort(Port::kLpt1);
  std::string line(room + 500, 'x');
  std::string got;
  sink_.answer = [&](int) {
    got += fifo_.Drain();  // the printer takes the paper in
    return Resolution::kRetry;
  };
  printer_->PrintLine(line);
  got += fifo_.Drain();
  EXPECT_EQ(sink_.codes, std::vector<int>{code::kDeviceTimeout});
  EXPECT_EQ(got, line + "\r\n");
}

TEST_F(PrinterTest, RetriesAreCountedPerOperation) {
  fifo_.OpenReader();
  PortTable& t = printer_->ports();
  int faults = 0;
  testing::PlayStatus(t, [&]() -> std::optional<int> {
    return faults-- > 0 ? LP_PSELECD | LP_PERRORP | LP_POUTPA : LP_PSELECD | LP_PERRORP;
  });
  printer_->OpenPort(Port::kLpt1);
  sink_.answer = [](int) { return Resolution::kRetry; };
  faults = 3;
  printer_->PrintLine("one");
  faults = 1;
  printer_->PrintLine("two");
  EXPECT_EQ(sink_.retries, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(fifo_.Drain(), "one\r\ntwo\r\n");
}

struct Abandoned {};

// A label of six lines (the wide layout's eighteen) met by a fault at one line:
// what the stock receives, with the next label printed after it. Whatever is
// skipped, cut short or left, the first label takes exactly its lines.
TEST_F(PrinterTest, EveryLabelThatStartsTakesItsLines) {
  struct Case {
    const char* name;
    int lines;
    const char* last_line;
    int fault_at;       // the line (from 1) that meets the fault
    bool partly;        // part of that line goes out before it
    bool abandon;       // the fault leaves the label (else the line is skipped)
    std::string first;  // what the first label takes on the stock
  } cases[] = {
      {"LineSkipped", 6, "", 3, false, false, "L1\r\nL2\r\n\r\nL4\r\nL5\r\nL6\r\n"},
      // @ stands for the part of the long third line that went out.
      {"LineCutShortThenSkipped", 6, "", 3, true, false, "L1\r\nL2\r\n@\r\nL4\r\nL5\r\nL6\r\n"},
      {"LeftAtALine", 6, "", 3, false, true, "L1\r\nL2\r\n\r\n\r\n\r\n\r\n"},
      {"LeftPartWayThroughALine", 6, "", 3, true, true, "L1\r\nL2\r\n@\r\n\r\n\r\n\r\n"},
      {"LeftBeforeItsFirstByte", 6, "", 1, false, true, ""},
      {"SkippedFirstLineOfALabelNeverStarted", 6, "", 1, false, false,
       "\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\n"},
      // The condensed mode the wide layout's eighth line sets is ended by an
      // owed last line carrying ESC DC2.
      {"WideLayoutLeft", 18, "\x1b\x12", 10, false, true,
       "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\n\x1b\x0e\x1b\x0fL8\r\nL9\r\n\r\n\r\n\r\n\r\n\r\n"
       "\r\n\r\n\r\n\x1b\x12\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.codes.clear();
    fifo_.OpenReader();
    printer_->Close();
    printer_->OpenPort(Port::kLpt1);
    int line = 0;
    sink_.answer = [&](int) -> Resolution {
      if (fifo_.reader() < 0) fifo_.OpenReader();  // back for the next line
      if (c.abandon) throw Abandoned{};
      return Resolution::kContinue;
    };
    std::string got, long_line;
    bool taken = false;
    auto take_partial = [&] {
      const std::string partial = fifo_.Drain().substr(2048);
      ASSERT_FALSE(partial.empty());
      ASSERT_LT(partial.size(), long_line.size());
      EXPECT_EQ(partial, long_line.substr(0, partial.size()));
      got += "@";
      taken = true;
    };
    try {
      Printer::Label label(*printer_, c.lines, c.last_line);
      for (line = 1; line <= c.lines; ++line) {
        std::string text = "L" + std::to_string(line);
        if (c.lines == 18 && line == 8) text = "\x1b\x0e\x1b\x0f" + text;
        if (c.lines == 18 && line == 18) text = "\x1b\x12";
        if (line == c.fault_at) {
          got += fifo_.Drain();
          if (c.partly) {
            // A pipe of one page, half full, and a line longer than it: part
            // of the line goes, then it stalls (a time-out).
            ASSERT_GT(::fcntl(fifo_.reader(), F_SETPIPE_SZ, 4096), 0);
            int w = ::open(fifo_.path().c_str(), O_WRONLY | O_NONBLOCK);
            std::string fill(2048, '#');
            ASSERT_EQ(::write(w, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
            ::close(w);
            text += std::string(6000, 'x');
            long_line = text;
            printer_->PrintLine(text);  // skipped: the rest of the label follows
            take_partial();
            continue;
          }
          fifo_.CloseReader();
        }
        printer_->PrintLine(text);
      }
    } catch (const Abandoned&) {
    }
    if (c.partly && !taken) take_partial();
    ASSERT_EQ(sink_.codes.size(), 1u);
    {
      Printer::Label next(*printer_, 6);
      for (int i = 1; i <= 6; ++i) printer_->PrintLine("N" + std::to_string(i));
    }
    got += fifo_.Drain();
    EXPECT_EQ(got, c.first + "N1\r\nN2\r\nN3\r\nN4\r\nN5\r\nN6\r\n");
    EXPECT_EQ(printer_->Owed(), "");
    fifo_.CloseReader();
  }
}

}  // namespace
}  // namespace tagger

namespace tagger {
namespace {

// A batch run holds its lines and writes them in large pieces. A stall part way
// through a label stops the run: that label owes the rest of its lines, no
// later label owes anything, and the failure names the label it met.
TEST_F(PrinterTest, HeldRunStoppedPartWayOwesTheRestOfThatLabelOnly) {
  const int pipe_size = fifo_.OpenSmallReader();
  ASSERT_GT(pipe_size, 0);
  const std::size_t room = pipe_size;
  printer_->OpenPort(Port::kLpt1);
  long named = 0;
  auto holding =
      std::make_optional<Printer::BatchHolding>(*printer_, [&](long number) { named = number; });
  std::string all;
  std::vector<std::size_t> label_start;
  for (int l = 1; l <= 100; ++l) {
    label_start.push_back(all.size());
    {
      Printer::Label label(*printer_, 6, {}, l);
      for (int i = 1; i <= 6; ++i) {
        const std::string text = "label " + std::to_string(l) + " line " + std::to_string(i);
        printer_->PrintLine(text);
        all += text + "\r\n";
      }
    }
    holding->EndOfLabel();  // held on: far less than a large write yet
  }
  ASSERT_GT(all.size(), room);
  sink_.answer = [](int) -> Resolution { throw Abandoned{}; };
  EXPECT_THROW(holding->Flush(), Abandoned);
  const std::string got = fifo_.Drain();
  EXPECT_EQ(got, all.substr(0, room));
  // The label the first unsent byte belongs to, and the rest of its lines.
  std::size_t k = 0;
  while (k + 1 < label_start.size() && label_start[k + 1] <= room) ++k;
  EXPECT_EQ(named, static_cast<long>(k) + 1);
  const std::size_t label_end = k + 1 < label_start.size() ? label_start[k + 1] : all.size();
  std::string owed;
  for (std::size_t at = label_start[k]; at < label_end;) {
    const std::size_t end = all.find("\r\n", at) + 2;
    if (end > room) owed += room > at && room == end - 1 ? "\n" : "\r\n";
    at = end;
  }
  EXPECT_EQ(printer_->Owed(), owed);
  holding.reset();
  {
    Printer::Label next(*printer_, 6);
    for (int i = 0; i < 6; ++i) printer_->PrintLine("next");
  }
  EXPECT_EQ(fifo_.Drain(), owed + "next\r\nnext\r\nnext\r\nnext\r\nnext\r\nnext\r\n");
}

// A printer whose reader goes away with a label's first lines unread never got
// that label: the printer that comes back is not sent its owed lines.
TEST_F(PrinterTest, LabelLostWithAGoneReaderOwesNothingToTheNextReader) {
  ASSERT_GT(fifo_.OpenSmallReader(), 0);  // 4 KiB
  printer_->OpenPort(Port::kLpt1);
  int failures = 0;
  // The stall times out: the run is left. Then the reader is gone: go on.
  sink_.answer = [&](int) -> Resolution {
    if (++failures == 1) throw Abandoned{};
    return Resolution::kContinue;
  };
  try {
    Printer::Label label(*printer_, 6);
    printer_->PrintLine(std::string(3000, 'a'));
    printer_->PrintLine(std::string(3000, 'b'));  // fills the pipe part way through
  } catch (const Abandoned&) {
  }
  fifo_.CloseReader();  // with all of it unread
  {
    Printer::Label label(*printer_, 3);
    printer_->PrintLine("n1");  // no reader: the device is gone
    fifo_.OpenReader();         // a printer again
    printer_->PrintLine("n2");
    printer_->PrintLine("n3");
  }
  EXPECT_EQ(fifo_.Drain(), "\r\nn2\r\nn3\r\n");
  EXPECT_EQ(printer_->Owed(), "");
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kDeviceTimeout, code::kDeviceUnavailable}));
}

TEST_F(PrinterTest, OwedLinesGoAtCloseAndStayWithTheirPrinter) {
  const std::string other = (dir_ / "other.out").string();
  printer_->ports().devices[Port::kLpt2] = {other};
  std::ofstream(other).flush();
  const int pipe_size = fifo_.OpenSmallReader();
  ASSERT_GT(pipe_size, 0);
  const std::size_t room = pipe_size;
  // A label left after its first line, the printer stalled: five lines owed.
  auto leave_a_label = [&](bool printer_back) {
    printer_->Close();
    printer_->OpenPort(Port::kLpt1);
    sink_.answer = [](int) -> Resolution { throw Abandoned{}; };
    try {
      Printer::Label label(*printer_, 6);
      printer_->PrintLine("first");
      int w = ::open(fifo_.path().c_str(), O_WRONLY | O_NONBLOCK);
      const std::string fill(room - 7, '#');
      ASSERT_EQ(::write(w, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
      ::close(w);
      printer_->PrintLine("second");
    } catch (const Abandoned&) {
    }
    EXPECT_EQ(printer_->Owed(), "\r\n\r\n\r\n\r\n\r\n");
    if (printer_back) {
      EXPECT_EQ(fifo_.Drain().substr(0, 7), "first\r\n");
    }
  };
  leave_a_label(true);
  // The program ends (or F2 closes the port) with the printer taking data again.
  printer_->Close();
  EXPECT_EQ(fifo_.Drain(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(printer_->Owed(), "");

  leave_a_label(false);
  printer_->Close();  // the printer still takes nothing: still owed, to it
  EXPECT_EQ(printer_->Owed(), "\r\n\r\n\r\n\r\n\r\n");
  printer_->OpenPort(Port::kLpt1);  // the same printer again: still owed
  EXPECT_EQ(printer_->Owed(), "\r\n\r\n\r\n\r\n\r\n");
  printer_->Close();
  printer_->OpenPort(Port::kLpt2);  // another printer, with stock of its own
  EXPECT_EQ(printer_->Owed(), "");
  printer_->PrintLine("elsewhere");
  EXPECT_EQ(FileText(other), "elsewhere\r\n");
}

// A port's device is found among its candidates each time it is opened, so a
// printer plugged in later (a USB printer beside the parallel port) is the one
// the next line goes to.
TEST_F(PrinterTest, PrinterPluggedInLaterIsFoundAmongItsCandidates) {
  const fs::path usb = dir_ / "usb-lp0", parallel = dir_ / "no-lp0";
  printer_->ports().devices[Port::kLpt1] = {usb.string(), parallel.string()};
  printer_->OpenPort(Port::kLpt1);  // neither is there
  std::ofstream(usb).flush();       // plugged in
  printer_->PrintLine("found");
  EXPECT_EQ(sink_.codes, std::vector<int>{code::kDeviceUnavailable});
  EXPECT_EQ(FileText(usb), "found\r\n");
}

// A FIFO printer's reader leaves with labels still in the pipe: the screen
// is told the last label that arrived whole, and a retry that finds no reader
// (nothing more goes out) does not name the label the run had reached.
TEST_F(PrinterTest, AfterADropTheScreenKeepsTheLastLabelThatArrivedWhole) {
  fifo_.OpenReader();
  printer_->OpenPort(Port::kLpt1);
  long shown = 0;
  printer_->AfterDrop([&](std::optional<long> last_whole) { shown = last_whole.value_or(-1); });
  auto holding =
      std::make_optional<Printer::BatchHolding>(*printer_, [&](long number) { shown = number; });
  auto print = [&](int from, int to) {
    for (int l = from; l <= to; ++l) {
      {
        Printer::Label label(*printer_, 3, {}, l);
        for (int i = 1; i <= 3; ++i) printer_->PrintLine("label " + std::to_string(l));
      }
      holding->EndOfLabel();
    }
  };
  print(1, 40);
  holding->Flush();
  // The printer reads 10 labels whole, then its reader goes away.
  const std::string one = std::string("label 1\r\n") + "label 1\r\n" + "label 1\r\n";
  std::string got(one.size() * 9 + 3 * std::string("label 10\r\n").size(), '\0');
  ASSERT_EQ(::read(fifo_.reader(), got.data(), got.size()), static_cast<ssize_t>(got.size()));
  fifo_.CloseReader();
  print(41, 60);
  int failures = 0;
  sink_.answer = [&](int) -> Resolution {
    if (++failures < 3) return Resolution::kRetry;
    throw Abandoned{};
  };
  EXPECT_THROW(holding->Flush(), Abandoned);
  holding.reset();
  EXPECT_GE(failures, 3);
  EXPECT_EQ(shown, 10);
}

// A slow FIFO reader frees no room for longer than the stall time-out (a
// pipe frees a page at a time), but what the FIFO holds keeps falling: that
// is progress, and the write goes on until every byte arrived.
TEST_F(PrinterTest, SlowFifoReaderIsProgressNotAStall) {
  ASSERT_GT(fifo_.OpenSmallReader(), 0);
  PortTable t = PortTable::AllTo(fifo_.path());
  t.stall_timeout = Millis(150);
  printer_ = std::make_unique<Printer>(sink_, t);
  printer_->OpenPort(Port::kLpt1);
  const std::string line(3000, 'x');
  std::string got;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    char buf[256];
    for (;;) {
      const ssize_t n = ::read(fifo_.reader(), buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else if (done)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));  // 10 KB/s at most
    }
  });
  for (int i = 0; i < 4; ++i) printer_->PrintLine(line);
  done = true;
  reader.join();
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_EQ(got.size(), 4 * (line.size() + 2));
}

// A label cut short on a stalled printer owes it the rest of its lines; those
// stay with that printer while another one is used, and go out first when it
// is chosen again.
TEST_F(PrinterTest, OwedLinesWaitForTheirPrinter) {
  const int pipe_size = fifo_.OpenSmallReader();
  ASSERT_GT(pipe_size, 0);
  {
    // The printer has room for one short line only.
    const int fill = ::open(fifo_.path().c_str(), O_WRONLY | O_NONBLOCK);
    const std::string bytes(static_cast<std::size_t>(pipe_size) - 8, 'f');
    ASSERT_EQ(::write(fill, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fill);
  }
  const fs::path other = dir_ / "other.out";
  std::ofstream(other).flush();
  PortTable t = PortTable::AllTo(fifo_.path());
  t.devices[Port::kLpt2] = {other.string()};
  t.stall_timeout = Millis(30);
  printer_ = std::make_unique<Printer>(sink_, t);
  printer_->OpenPort(Port::kLpt1);
  {
    Printer::Label label(*printer_, 4);
    printer_->PrintLine("cut");
    for (int i = 0; i < 3; ++i) printer_->PrintLine(std::string(100, 'x'));  // they stall
  }
  printer_->Close();
  EXPECT_EQ(printer_->Owed(), "\r\n\r\n\r\n");
  fifo_.Drain();
  printer_->OpenPort(Port::kLpt2);
  printer_->PrintLine("elsewhere");
  printer_->Close();
  EXPECT_EQ(FileText(other), "elsewhere\r\n");
  printer_->OpenPort(Port::kLpt1);
  printer_->PrintLine("again");
  EXPECT_EQ(fifo_.Drain(), "\r\n\r\n\r\nagain\r\n");
}

// A batch run holds its lines for a FIFO that takes them at once; once a
// write had to wait for the printer, the next label goes out at its end, so
// the run's count and F2/F3 keep the printer's pace.
TEST_F(PrinterTest, HeldRunKeepsThePaceOfAPrinterThatMadeItWait) {
  ASSERT_GT(fifo_.OpenSmallReader(), 0);
  PortTable t = PortTable::AllTo(fifo_.path());
  printer_ = std::make_unique<Printer>(sink_, t);
  printer_->OpenPort(Port::kLpt1);
  std::string got;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a printer warming up
    char buf[4096];
    for (;;) {
      pollfd p{fifo_.reader(), POLLIN, 0};
      ::poll(&p, 1, 20);
      const ssize_t n = ::read(fifo_.reader(), buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else if (done)
        break;
    }
  });
  const std::string line(98, 'x');
  std::vector<bool> nothing_held;
  {
    Printer::BatchHolding holding(*printer_, nullptr);
    for (int l = 1; l <= 700; ++l) {
      {
        Printer::Label label(*printer_, 1, {}, l);
        printer_->PrintLine(line);
      }
      holding.EndOfLabel();
      nothing_held.push_back(holding.NothingHeld());
    }
    holding.Flush();
  }
  done = true;
  reader.join();
  // Held at first; the first large write waited, and the label after it
  // went out at its end.
  EXPECT_FALSE(nothing_held[9]);
  const auto waited = std::find(nothing_held.begin(), nothing_held.end(), true);
  ASSERT_NE(waited, nothing_held.end());
  ASSERT_LT(waited + 1, nothing_held.end());
  EXPECT_TRUE(*(waited + 1));
  EXPECT_EQ(got.size(), 700 * (line.size() + 2));
  EXPECT_TRUE(sink_.codes.empty());
}

// A batch run's held lines on a printer that is a plain file, each write of
// them failing as the test says.
class HeldOnAFile : public PrinterTest {
 protected:
  void SetUp() override {
    std::ofstream(out_).flush();
    printer_ = std::make_unique<Printer>(sink_, PortTable::AllTo(out_.string()));
    printer_->OpenPort(Port::kLpt1);
  }
  // A label of `lines` lines, "label L line I" each.
  void PrintLabel(int label, int lines, Printer::BatchHolding& holding) {
    {
      Printer::Label on_stock(*printer_, lines, {}, label);
      for (int i = 1; i <= lines; ++i) printer_->PrintLine(Line(label, i));
    }
    holding.EndOfLabel();
  }
  static std::string Line(int label, int i) {
    return "label " + std::to_string(label) + " line " + std::to_string(i);
  }
  fs::path out_ = dir_ / "printer.out";
  testing::FailingCalls calls_;
};

// Every failure of a held line starts its own count of retries, also after an
// earlier one was skipped: the count is what decides when to give up.
TEST_F(HeldOnAFile, RetriesAreCountedAfreshAfterASkip) {
  calls_.write_fails = [](int n) { return n <= 3 ? ENOSPC : 0; };
  std::vector<Resolution> answers{Resolution::kRetry, Resolution::kContinue, Resolution::kContinue};
  sink_.answer = [&](int) {
    const Resolution r = answers.front();
    answers.erase(answers.begin());
    return r;
  };
  {
    Printer::BatchHolding holding(*printer_, nullptr);
    PrintLabel(1, 3, holding);
    holding.Flush();
  }
  EXPECT_EQ(sink_.codes, std::vector<int>(3, code::kOutOfPaper));
  EXPECT_EQ(sink_.retries, (std::vector<int>{0, 1, 0}));
  // The skipped first line keeps its place.
  EXPECT_EQ(FileText(out_), "\r\n" + Line(1, 2) + "\r\n" + Line(1, 3) + "\r\n");
}

// A run stopped by a held line's failure finishes that line's label and sends
// nothing of a later one, not even the rest of the label being printed when
// the held lines were written.
TEST_F(HeldOnAFile, RunStoppedWhileWritingSendsNothingOfTheLabelInProgress) {
  calls_.write_fails = [](int n) { return n == 1 ? ENOSPC : 0; };
  sink_.answer = [&](int) {
    printer_->EndRunAfterLabel();
    return Resolution::kContinue;
  };
  {
    Printer::BatchHolding holding(*printer_, nullptr);
    PrintLabel(1, 6, holding);
    PrintLabel(2, 6, holding);
    {
      Printer::Label third(*printer_, 6, {}, 3);
      printer_->PrintLine(Line(3, 1));
      printer_->PrintLine(Line(3, 2));
      holding.Flush();  // the first line fails; the run is stopped
      for (int i = 3; i <= 6; ++i) printer_->PrintLine(Line(3, i));
    }
    holding.EndOfLabel();
    holding.Flush();
  }
  std::string first = "\r\n";
  for (int i = 2; i <= 6; ++i) first += Line(1, i) + "\r\n";
  EXPECT_EQ(FileText(out_), first);
  EXPECT_EQ(sink_.codes, std::vector<int>{code::kOutOfPaper});
  EXPECT_EQ(printer_->Owed(), "");
}

// A USB printer played on a file: fstat says usblp's major, LPGETSTATUS is
// answered (and counted) here, and the clock moves only when told.
class UsbPrinterCalls final : public sys::Calls {
 public:
  int Fstat(int fd, struct stat* st) override {
    const int r = ::fstat(fd, st);
    st->st_mode = S_IFCHR | 0660;
    st->st_rdev = makedev(180, 0);
    return r;
  }
  int IoctlCount(int fd, unsigned long request, int* count) override {
    if (request != LPGETSTATUS) return sys::Calls::IoctlCount(fd, request, count);
    ++status_reads;
    *count = status.empty() ? LP_PSELECD | LP_PERRORP : status.front();
    if (!status.empty()) status.erase(status.begin());
    return 0;
  }
  std::chrono::steady_clock::time_point Now() override { return now; }

  int status_reads = 0;
  std::vector<int> status;  // the words the next reads answer, then ready
  std::chrono::steady_clock::time_point now{};
};

// The status is a USB control transfer: asked once a label at most (none
// while a ready printer was asked within 250 ms), and once more for each
// fault; the printed bytes are the same whatever was asked, line by line or a
// batch run's label held as one run of lines.
TEST(PrinterStatusReads, OncePerLabelAtMostPlusOncePerFault) {
  TempDir temp{"tagger-usb"};
  const fs::path out = temp.path() / "usb";
  constexpr int kLabels = 40, kLines = 9;
  struct Case {
    const char* name;
    Millis per_line;  // how far the clock moves while a line is printed
    std::vector<int> status;
    int most_reads;
  } cases[] = {
      {"fast labels", Millis(0), {}, 1},
      {"slow lines", Millis(300), {}, kLabels},
      {"out of labels once",
       Millis(300),
       {LP_PSELECD | LP_PERRORP, LP_POUTPA | LP_PSELECD},
       kLabels + 1},
  };
  for (const bool held : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
      std::ofstream(out).flush();
      UsbPrinterCalls calls;
      calls.status = c.status;
      sys::Install(&calls);
      FailureLog sink;
      sink.answer = [](int) { return Resolution::kRetry; };
      {
        Printer printer(sink, PortTable::AllTo(out.string()));
        printer.OpenPort(Port::kLpt1);
        std::optional<Printer::BatchHolding> holding;
        if (held) holding.emplace(printer, nullptr);
        const std::vector<std::string> lines(kLines, "line");
        for (int l = 0; l < kLabels; ++l) {
          {
            Printer::Label label(printer, kLines);
            for (int i = 0; i < kLines; ++i) {
              if (!held) printer.PrintLine("line");
              calls.now += c.per_line;
            }
            if (held) printer.PrintLines(lines);
          }
          if (holding) holding->EndOfLabel();
        }
        if (holding) holding->Flush();
        holding.reset();
        printer.Close();
      }
      sys::Install(nullptr);
      EXPECT_LE(calls.status_reads, c.most_reads);
      EXPECT_GE(calls.status_reads, 1);
      EXPECT_EQ(sink.codes.size(), c.status.empty() ? 0u : 1u);
      std::string expected;
      for (int i = 0; i < kLabels * kLines; ++i) expected += "line\r\n";
      EXPECT_EQ(FileText(out), expected);
    }
}

}  // namespace
}  // namespace tagger
