// The channels' failure side: which code each failing operation hands over, and
// what a retry or a skip does to the printer line and the record files.
#include "channels/channels.hpp"
#include "base/error_codes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "support/fifo_printer.hpp"
#include "support/temp_dir.hpp"

namespace tagger {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// Records every failure with the retry count the channels hand over, and answers
// as the test says (continue when it says nothing).
struct Sink final : FailureSink {
  std::vector<int> codes, retries;
  std::function<Resolution(int)> answer;
  // The channels always say how often the operation was retried: -1 shows
  // a failure handed over without it.
  Resolution Fail(int c) override { return Fail(c, -1); }
  Resolution Fail(int c, int r) override {
    codes.push_back(c);
    retries.push_back(r);
    return answer ? answer(c) : Resolution::kContinue;
  }
};

class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fifo_.Make((dir_ / "printer").string()));
    PortTable t = PortTable::AllTo(fifo_.path());
    t.stall_timeout = Millis(30);
    ch_ = std::make_unique<Channels>(sink_, t, dir_);
  }
  void TearDown() override {
    ch_.reset();
    fifo_.CloseReader();
  }

  TempDir temp_{"tagger-channels"};
  fs::path dir_ = temp_.path();
  testing::FifoPrinter fifo_;
  Sink sink_;
  std::unique_ptr<Channels> ch_;
};

TEST(FileCodes, ErrnoOfRecordFiles) {
  struct Case {
    int err;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, code::kFileNotFound},    {ENOENT, true, code::kDiskNotReady},
      {ENOSPC, true, code::kDiskFull},         {EDQUOT, true, code::kDiskFull},
      {EFBIG, true, code::kDiskFull},          {EROFS, true, code::kPermissionDenied},
      {EACCES, true, code::kPermissionDenied}, {EPERM, true, code::kPermissionDenied},
      {ENOMEDIUM, true, code::kDiskNotReady},  {EIO, true, code::kDiskMedia},
      {EIO, false, code::kDiskMedia},          {EBADF, true, code::kBadFileNumber},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorCode(c.err, c.writing), c.code) << c.err;
}

TEST_F(ChannelsTest, ChannelMisuse) {
  ch_->PrintLine("x");  // never opened
  ch_->AppendLine(1, "x\r\n");
  ch_->ReadField(3);
  fifo_.OpenReader();
  ch_->OpenPort("LPT1:");
  ch_->OpenPort("LPT2:");
  ch_->OpenAppend(1, "A.DB");
  ch_->OpenAppend(1, "B.DB");
  ch_->OpenRead(3, "MISSING.TMP");
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kBadFileNumber, code::kBadFileNumber,
                                           code::kBadFileNumber, code::kFileAlreadyOpen,
                                           code::kFileAlreadyOpen, code::kFileNotFound}));
  EXPECT_EQ(ch_->PortOpenOn(), "LPT1:");
}

TEST_F(ChannelsTest, PrinterAbsentThenPluggedInLater) {
  sink_.answer = [&](int) {
    return sink_.codes.size() == 1 ? Resolution::kRetry : Resolution::kContinue;
  };
  ch_->OpenPort("LPT1:");  // no reader: unavailable; retried once, then skipped
  ch_->PrintLine("lost");  // still none: unavailable again, not a closed channel
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kDeviceUnavailable, code::kDeviceUnavailable,
                                           code::kDeviceUnavailable}));
  fifo_.OpenReader();
  ch_->PrintLine("first");
  EXPECT_EQ(fifo_.Drain(), "first\r\n");
  fifo_.CloseReader();  // unplugged mid-job
  ch_->PrintLine("dropped");
  fifo_.OpenReader();
  ch_->PrintLine("second");
  EXPECT_EQ(fifo_.Drain(), "second\r\n");
  EXPECT_EQ(sink_.codes.size(), 4u);
  EXPECT_EQ(sink_.codes.back(), code::kDeviceUnavailable);
}

TEST_F(ChannelsTest, RetriedLineSendsOnlyItsRest) {
  const int room = fifo_.OpenSmallReader();
  ASSERT_GT(room, 0);
  ch_->OpenPort("LPT1:");
  std::string line(room + 500, 'x');
  std::string got;
  sink_.answer = [&](int) {
    got += fifo_.Drain();  // the printer takes the paper in
    return Resolution::kRetry;
  };
  ch_->PrintLine(line);
  got += fifo_.Drain();
  EXPECT_EQ(sink_.codes, std::vector<int>{code::kDeviceTimeout});
  EXPECT_EQ(got, line + "\r\n");
}

TEST_F(ChannelsTest, RetriesAreCountedPerOperation) {
  fifo_.OpenReader();
  PortTable& t = ch_->ports();
  int faults = 0;
  t.printer_status = [&]() -> std::optional<int> {
    return faults-- > 0 ? LP_PSELECD | LP_PERRORP | LP_POUTPA : LP_PSELECD | LP_PERRORP;
  };
  ch_->OpenPort("LPT1:");
  sink_.answer = [](int) { return Resolution::kRetry; };
  faults = 3;
  ch_->PrintLine("one");
  faults = 1;
  ch_->PrintLine("two");
  EXPECT_EQ(sink_.retries, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(fifo_.Drain(), "one\r\ntwo\r\n");
}

TEST_F(ChannelsTest, RecordFileFailures) {
  ch_->OpenRead(1, "NONE.DB");
  ch_->DeleteTmpFiles();  // none there
  ch_->OpenAppend(3, "gone/X.TMP");
  EXPECT_EQ(sink_.codes,
            (std::vector<int>{code::kFileNotFound, code::kFileNotFound, code::kDiskNotReady}));
  EXPECT_FALSE(ch_->IsOpen(1));
  EXPECT_FALSE(ch_->IsOpen(3));
}

}  // namespace
}  // namespace tagger

namespace tagger {
namespace {

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ChannelsTest, SpecialFilesStandingForRecordFiles) {
  // Each is met at once, without blocking, with the missing-file or the disk
  // message; nothing is read from or written to it.
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.DB").c_str(), 0644), 0);
  fs::create_directory(dir_ / "DIR.DB");
  fs::create_symlink("/dev/null", dir_ / "NULL.DB");
  struct Case {
    const char* name;
    bool append;
    int code;
  } cases[] = {
      {"FIFO.DB", false, code::kFileNotFound}, {"FIFO.DB", true, code::kDiskMedia},
      {"DIR.DB", false, code::kFileNotFound},  {"DIR.DB", true, code::kDiskMedia},
      {"NULL.DB", false, code::kFileNotFound}, {"NULL.DB", true, code::kDiskMedia},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.append ? " append" : " read"));
    sink_.codes.clear();
    if (c.append)
      ch_->OpenAppend(1, c.name);
    else
      ch_->OpenRead(1, c.name);
    EXPECT_EQ(sink_.codes, std::vector<int>{c.code});
    EXPECT_FALSE(ch_->IsOpen(1));
  }
}

TEST_F(ChannelsTest, TornTailIsEndedBeforeTheNextRecord) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "\"new\"\r\n"},
      {"\"a\"\r\n", "\"a\"\r\n\"new\"\r\n"},
      {"\"a\"\n", "\"a\"\n\"new\"\r\n"},                      // LF alone is a line end
      {"\"a\"\r\n\"hal", "\"a\"\r\n\"hal\"\r\n\"new\"\r\n"},  // cut by a crash
      {"\"a\"\r", "\"a\"\r\r\n\"new\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::ofstream(dir_ / "T.DB", std::ios::binary) << c.before;
    ch_->OpenAppend(1, "T.DB");
    ch_->AppendLine(1, "\"new\"\r\n");
    ch_->Close(1);
    EXPECT_EQ(FileText(dir_ / "T.DB"), c.after);
  }
  EXPECT_TRUE(sink_.codes.empty());
}

}  // namespace
}  // namespace tagger

namespace tagger {
namespace {

struct Abandoned {};

// A label of six lines (the wide layout's eighteen) met by a fault at one line:
// what the stock receives, with the next label printed after it. Whatever is
// skipped, cut short or left, the first label takes exactly its lines.
TEST_F(ChannelsTest, EveryLabelThatStartsTakesItsLines) {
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
    ch_->Close(2);
    ch_->OpenPort("LPT1:");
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
      LabelStock::Label label(ch_->stock(), c.lines, c.last_line);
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
            ch_->PrintLine(text);  // skipped: the rest of the label follows
            take_partial();
            continue;
          }
          fifo_.CloseReader();
        }
        ch_->PrintLine(text);
      }
    } catch (const Abandoned&) {
    }
    if (c.partly && !taken) take_partial();
    ASSERT_EQ(sink_.codes.size(), 1u);
    {
      LabelStock::Label next(ch_->stock(), 6);
      for (int i = 1; i <= 6; ++i) ch_->PrintLine("N" + std::to_string(i));
    }
    got += fifo_.Drain();
    EXPECT_EQ(got, c.first + "N1\r\nN2\r\nN3\r\nN4\r\nN5\r\nN6\r\n");
    EXPECT_EQ(ch_->stock().Owed(), "");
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
TEST_F(ChannelsTest, HeldRunStoppedPartWayOwesTheRestOfThatLabelOnly) {
  const int pipe_size = fifo_.OpenSmallReader();
  ASSERT_GT(pipe_size, 0);
  const std::size_t room = pipe_size;
  ch_->OpenPort("LPT1:");
  ch_->held().Hold();
  long named = 0;
  ch_->held().BeforeFailure([&](long number) { named = number; });
  std::string all;
  std::vector<std::size_t> label_start;
  for (int l = 1; l <= 100; ++l) {
    label_start.push_back(all.size());
    {
      LabelStock::Label label(ch_->stock(), 6, {}, l);
      for (int i = 1; i <= 6; ++i) {
        const std::string text = "label " + std::to_string(l) + " line " + std::to_string(i);
        ch_->PrintLine(text);
        all += text + "\r\n";
      }
    }
    ch_->held().EndOfLabel();  // held on: far less than a large write yet
  }
  ASSERT_GT(all.size(), room);
  sink_.answer = [](int) -> Resolution { throw Abandoned{}; };
  EXPECT_THROW(ch_->held().Flush(), Abandoned);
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
  EXPECT_EQ(ch_->stock().Owed(), owed);
  ch_->held().Stop();
  ch_->held().BeforeFailure(nullptr);
  {
    LabelStock::Label next(ch_->stock(), 6);
    for (int i = 0; i < 6; ++i) ch_->PrintLine("next");
  }
  EXPECT_EQ(fifo_.Drain(), owed + "next\r\nnext\r\nnext\r\nnext\r\nnext\r\nnext\r\n");
}

}  // namespace
}  // namespace tagger

namespace tagger {
namespace {

// A printer whose reader goes away with a label's first lines unread never got
// that label: the printer that comes back is not sent its owed lines.
TEST_F(ChannelsTest, LabelLostWithAGoneReaderOwesNothingToTheNextReader) {
  ASSERT_GT(fifo_.OpenSmallReader(), 0);  // 4 KiB
  ch_->OpenPort("LPT1:");
  int failures = 0;
  // The stall times out: the run is left. Then the reader is gone: go on.
  sink_.answer = [&](int) -> Resolution {
    if (++failures == 1) throw Abandoned{};
    return Resolution::kContinue;
  };
  try {
    LabelStock::Label label(ch_->stock(), 6);
    ch_->PrintLine(std::string(3000, 'a'));
    ch_->PrintLine(std::string(3000, 'b'));  // fills the pipe part way through
  } catch (const Abandoned&) {
  }
  fifo_.CloseReader();  // with all of it unread
  {
    LabelStock::Label label(ch_->stock(), 3);
    ch_->PrintLine("n1");  // no reader: the device is gone
    fifo_.OpenReader();    // a printer again
    ch_->PrintLine("n2");
    ch_->PrintLine("n3");
  }
  EXPECT_EQ(fifo_.Drain(), "\r\nn2\r\nn3\r\n");
  EXPECT_EQ(ch_->stock().Owed(), "");
  EXPECT_EQ(sink_.codes, (std::vector<int>{code::kDeviceTimeout, code::kDeviceUnavailable}));
}

TEST_F(ChannelsTest, OwedLinesGoAtCloseAndStayWithTheirPrinter) {
  const std::string other = (dir_ / "other.out").string();
  ch_->ports().devices["LPT2:"] = {other};
  std::ofstream(other).flush();
  const int pipe_size = fifo_.OpenSmallReader();
  ASSERT_GT(pipe_size, 0);
  const std::size_t room = pipe_size;
  // A label left after its first line, the printer stalled: five lines owed.
  auto leave_a_label = [&](bool printer_back) {
    ch_->Close(2);
    ch_->OpenPort("LPT1:");
    sink_.answer = [](int) -> Resolution { throw Abandoned{}; };
    try {
      LabelStock::Label label(ch_->stock(), 6);
      ch_->PrintLine("first");
      int w = ::open(fifo_.path().c_str(), O_WRONLY | O_NONBLOCK);
      const std::string fill(room - 7, '#');
      ASSERT_EQ(::write(w, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
      ::close(w);
      ch_->PrintLine("second");
    } catch (const Abandoned&) {
    }
    EXPECT_EQ(ch_->stock().Owed(), "\r\n\r\n\r\n\r\n\r\n");
    if (printer_back) {
      EXPECT_EQ(fifo_.Drain().substr(0, 7), "first\r\n");
    }
  };
  leave_a_label(true);
  // The program ends (or F2 closes the port) with the printer taking data again.
  ch_->Close(2);
  EXPECT_EQ(fifo_.Drain(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(ch_->stock().Owed(), "");

  leave_a_label(false);
  ch_->Close(2);  // the printer still takes nothing: still owed, to it
  EXPECT_EQ(ch_->stock().Owed(), "\r\n\r\n\r\n\r\n\r\n");
  ch_->OpenPort("LPT2:");  // another printer, with stock of its own
  EXPECT_EQ(ch_->stock().Owed(), "");
  ch_->PrintLine("elsewhere");
  EXPECT_EQ(FileText(other), "elsewhere\r\n");
}

}  // namespace
}  // namespace tagger
