// SPDX-License-Identifier: MIT
// Batch runs of Print File: what the printer receives for a whole file, and how
// a run ends when the printer fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <tuple>

#include "displays/boxes.hpp"
#include "labels/record.hpp"
#include "support/case_name.hpp"
#include "support/label_bytes.hpp"
#include "support/played_status.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

struct Kind {
  const char* master;
  Key letter;  // the entry in both Print File menus
  int row;     // and its row there
  std::vector<Fields> records;
};

// Three records a kind; the address kinds cover empty attention and address lines.
const std::vector<Kind> kKinds{
    {"BUSINESS.DB",
     'b',
     4,
     {{"Acme Tools", "Pat Lee", "1 Main St", "Suite 2", "Boulder", "CO", "80301"},
      {"Bare Co", "", "", "", "Austin", "TX", "73301"},
      {"Mid Co", "", "PO Box 9", "", "Reno", "NV", "89501"}}},
    {"PERSONAL.DB",
     'p',
     6,
     {{"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301", ""},
      {"Al Bo", "", "", "Troy", "NY", "12180", ""},
      {"Cy Do", "", "Apt 3", "Erie", "PA", "16501", ""}}},
    {"FREESTYL.DB",
     'f',
     5,
     {{"one", "", "three", "", ""}, {"", "", "", "", ""}, {"1", "2", "3", "4", "5"}}},
    {"SOFTWARE.DB",
     's',
     7,
     {{"WordMill", "2.1", "A-77", "Program Disk", "1", "3", "Mill Soft"},
      {"Calc", "", "", "Data", "", "", "Numbers Inc"},
      {"Paint", "", "S9", "Art", "", "4", "Brush Co"}}},
    {"VIDEO.DB",
     'v',
     8,
     {{"Space Trek", "", "120 min", "PG", "Fine"}, {"Space Trek", "The Sequel", "95", "G", ""}}},
};

const std::map<LabelSize, std::vector<Key>> kSizeKeys{
    {kOneInch, {key::kEsc}},
    {kOneAndHalfInch, {'b', key::kEnter}},
    {kTwoAndThreeQuarterInch, {'c', key::kEnter}}};

// Start-up with the port accepted and the given size chosen.
void StartWithSize(Scenario& s, LabelSize size) {
  s.Keys({key::kEsc, key::kEnter});
  for (Key k : kSizeKeys.at(size)) s.Keys({k});
}

void WriteRecords(Scenario& s, const std::string& file, const std::vector<Fields>& records) {
  std::string bytes;
  for (const Fields& f : records) bytes += RecordLine(f, KindOfName(file).field_count);
  s.WriteFile(file, bytes);
}

std::string Labels(const Kind& k, const std::vector<Fields>& records, LabelSize size) {
  std::string out;
  for (const Fields& f : records) out += LabelCopyBytes(KindOfName(k.master).kind, f, size, false);
  return out;
}

std::string FileOf(const Kind& k, bool session) {
  return session ? std::string(KindOfName(k.master).session) : std::string(k.master);
}

// Keys from the main menu to the kind's entry, highlighted, in either menu.
void ToEntry(Scenario& s, const Kind& k, bool session) {
  s.Keys({'p', key::kEnter});
  if (session) s.Keys({'t', key::kEnter});
  s.Keys({k.letter});
}

int BarCol(bool session) { return session ? 64 : 31; }

void ExpectFieldsBlank(const Scenario& s) {
  EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
  EXPECT_EQ(s.Text(21, 10, 4), "    ");
  EXPECT_EQ(s.Text(21, 19, 4), "    ");
}

void ExpectMainMenuAfterPrintFile(const Scenario& s) {
  EXPECT_EQ(s.ColorAt(9, 4), "7/0");
  ExpectFieldsBlank(s);
  for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
}

using RunCase = std::tuple<int, LabelSize, bool>;  // kind, size, session file

class WholeFile : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeFile, OneLabelPerRecordThenTheSameEntry) {
  const auto& [kind_index, size_name, session] = GetParam();
  const Kind& k = kKinds[kind_index];
  const std::string file = FileOf(k, session);
  // A copy the lambda below can capture: clang before 16 cannot capture a
  // structured binding.
  const LabelSize size = size_name;
  Scenario s;
  WriteRecords(s, file, k.records);
  StartWithSize(s, size);
  ToEntry(s, k, session);
  // Before the first line of every label: its number in Prn, the labels before
  // it printed whole.
  const int per_label = LabelPitchLines(size);
  int line = 0;
  std::string shown = file;
  shown.resize(13, ' ');
  PlayStatus(s.ports(), [&]() -> std::optional<int> {
    if (line % per_label == 0) {
      const int n = line / per_label + 1;
      EXPECT_EQ(s.Text(21, 19, 3), NumberText(n) + " ") << "label " << n;
      EXPECT_EQ(s.Text(21, 10, 4), " 1  ");
      EXPECT_EQ(s.Text(17, 11, 13), shown);
      EXPECT_EQ(s.Text(17, 30, 28), "│        Printing. . .     │");
      EXPECT_EQ(s.ColorAt(17, 35), "0/7");
      EXPECT_EQ(s.Printed(), Labels(k, {k.records.begin(), k.records.begin() + n - 1}, size));
    }
    ++line;
    return std::nullopt;
  });
  s.Keys({key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), Labels(k, k.records, size));
  // The bar is back on the entry, the reminder with it for software.
  EXPECT_EQ(s.ColorAt(k.row, BarCol(session)), "7/0");
  ExpectFieldsBlank(s);
  const bool software = std::string(k.master) == "SOFTWARE.DB";
  EXPECT_EQ(s.Text(17, 30, 28) == "│  Check Your Label Size!  │", software);
  if (!software) {
    EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndSizes, WholeFile,
    ::testing::Combine(::testing::Range(0, 5),
                       ::testing::Values(kOneInch, kOneAndHalfInch, kTwoAndThreeQuarterInch),
                       ::testing::Bool()),
    [](const auto& info) {
      return CaseNameOf(std::string(kKinds[std::get<0>(info.param)].master).substr(0, 4) + "_" +
                        std::string(Name(std::get<1>(info.param))) +
                        (std::get<2>(info.param) ? "_session" : "_master"));
    });

TEST(BatchRun, EmptyFilePrintsNothing) {
  Scenario s;
  s.WriteFile("VIDEO.DB", "");
  s.StartUp().Keys({'p', key::kEnter, 'v', key::kEnter});
  s.Run();
  EXPECT_EQ(s.Printed(), "");
  EXPECT_EQ(s.ColorAt(8, 31), "7/0");
  ExpectFieldsBlank(s);
  EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));
}

TEST(BatchRun, ShortLastRecordPrintsWithEmptyFields) {
  const Kind& k = kKinds[0];
  Scenario s;
  s.WriteFile("BUSINESS.DB", RecordLine(k.records[0], 7) + "\"Solo Co\",\"Kim\"\r\n");
  s.StartUp().Keys({'p', key::kEnter, 'b', key::kEnter, key::kDown});
  EXPECT_EQ(s.Run(), -1);  // the program goes on
  EXPECT_EQ(s.Printed(),
            Labels(k, {k.records[0], {"Solo Co", "Kim", "", "", "", "", ""}}, kOneInch));
  EXPECT_EQ(s.ColorAt(5, 31), "7/0");  // the menu still answers
}

// A printer on a FIFO whose reader is the test: before every line it may report
// a status, or fill the pipe so that the line stalls until it times out.
class PlayedPrinter {
 public:
  static constexpr int kReady = LP_PSELECD | LP_PERRORP;
  static constexpr int kOffLine = LP_PERRORP;
  static constexpr int kPaperOut = LP_POUTPA | LP_PSELECD | LP_PERRORP;

  explicit PlayedPrinter(Scenario& s) : path_((s.dir() / "printer.fifo").string()) {
    ::mkfifo(path_.c_str(), 0600);
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    filler_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    s.ports() = PortTable::AllTo(path_);
    s.ports().stall_timeout = Millis(20);
    PlayStatus(s.ports(), [this] { return Status(); });
  }
  ~PlayedPrinter() {
    ::close(reader_);
    ::close(filler_);
  }

  // The nth line sent (counting from 1, retries included) meets this status.
  void StatusAt(int line, int status) { status_at_[line] = status; }
  void StallAt(int line) { stall_at_ = line; }
  std::string Output() {
    Drain();
    return out_;
  }

 private:
  std::optional<int> Status() {
    if (stalling_) {  // the stalled write asking once more before it gives up
      stalling_ = false;
      return kReady;
    }
    Drain();
    ++lines_;
    if (lines_ == stall_at_) {
      Fill();
      stalling_ = true;
    }
    auto it = status_at_.find(lines_);
    return it == status_at_.end() ? kReady : it->second;
  }
  void Drain() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(reader_, buf, sizeof buf)) > 0) {
      std::size_t skip = std::min<std::size_t>(filler_left_, n);
      filler_left_ -= skip;
      out_.append(buf + skip, n - skip);
    }
  }
  void Fill() {
    const std::string chunk(4096, '#');
    ssize_t n;
    while ((n = ::write(filler_, chunk.data(), chunk.size())) > 0) filler_left_ += n;
    while (::write(filler_, "#", 1) == 1) ++filler_left_;
  }

  std::string path_;
  int reader_ = -1, filler_ = -1;
  std::map<int, int> status_at_;
  int stall_at_ = 0;
  bool stalling_ = false;
  int lines_ = 0;
  std::size_t filler_left_ = 0;
  std::string out_;
};

struct FaultCase {
  const char* name;
  int kind;
  LabelSize size;
  int line;    // the line that fails
  int status;  // what the printer says then
  const char* message;
  bool label_finished;  // the failure was in a feed or the wide layout
  int lines_printed;    // lines the printer received
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PrinterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PrinterFault, RunStopsInTheMainMenu) {
  const FaultCase& c = GetParam();
  const Kind& k = kKinds[c.kind];
  Scenario s;
  PlayedPrinter printer(s);
  printer.StatusAt(c.line, c.status);
  WriteRecords(s, k.master, k.records);
  StartWithSize(s, c.size);
  s.Keys({'p', key::kEnter, k.letter, key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 31, 25), c.message);
    EXPECT_EQ(s.ColorAt(17, 31), "0/7");
  });
  s.Keys({key::kEnter, 'x', key::kEsc});  // only Esc goes on
  if (c.label_finished) {
    s.Then([&] {
      EXPECT_EQ(s.Text(17, 30, 28), "│  Stop Playing With Keys  │");
      EXPECT_EQ(s.ColorAt(17, 33), "15/4");
    });
    s.Keys({'x'});  // ends the pause
  }
  s.Then([&] { ExpectMainMenuAfterPrintFile(s); });
  // The next Print File shows its menu as usual.
  s.Keys({key::kEnter});
  s.Run();
  EXPECT_EQ(s.ColorAt(4, 31), "7/0");
  EXPECT_EQ(s.Text(4, 31, 26), " Business.DB {master}     ");
  // Whole lines only: the label in progress is cut short, or finished with the
  // failed line sent once more.
  std::string all = Labels(k, k.records, c.size);
  std::size_t end = 0;
  for (int i = 0; i < c.lines_printed; ++i) end = all.find("\r\n", end) + 2;
  EXPECT_EQ(printer.Output(), all.substr(0, end));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterFault,
    ::testing::Values(FaultCase{"OffLineOnFirstBodyLine", 0, kOneInch, 1, PlayedPrinter::kOffLine,
                                " Put Printer On-Line/Esc ", false, 0},
                      FaultCase{"OutOfLabelsInSecondBody", 1, kOneAndHalfInch, 11,
                                PlayedPrinter::kPaperOut, "   Out Of Labels / Esc   ", false, 10},
                      FaultCase{"OffLineInTwelveLineFeed", 0, kTwoAndThreeQuarterInch, 10,
                                PlayedPrinter::kOffLine, " Put Printer On-Line/Esc ", true, 18},
                      FaultCase{"OutOfLabelsInThreeLineFeed", 2, kOneAndHalfInch, 8,
                                PlayedPrinter::kPaperOut, "   Out Of Labels / Esc   ", true, 9},
                      FaultCase{"OffLineInWideSoftwareLayout", 3, kTwoAndThreeQuarterInch, 8,
                                PlayedPrinter::kOffLine, " Put Printer On-Line/Esc ", true, 18}),
    tagger::testing::ByCaseName);

TEST(BatchRun, TimeOutOnABodyLineEndsTheRun) {
  const Kind& k = kKinds[4];  // video
  Scenario s;
  PlayedPrinter printer(s);
  printer.StallAt(8);  // line 2 of the second label
  WriteRecords(s, k.master, k.records);
  s.StartUp().Keys({'p', key::kEnter, 'v', key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 3, 74),
              "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │ ");
  });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.ColorAt(9, 4), "7/0");
    for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
    EXPECT_EQ(printer.Output(),
              LabelCopyBytes(KindOfName(k.master).kind, k.records[0], kOneInch, false) +
                  "\x1b\x0eSpace Trek\r\n");
  });
  // The same file again. The label cut short keeps its six lines: the place of
  // the line that stalled (with its double-width code) and four blank lines go
  // out first.
  s.Keys({key::kEnter, 'v', key::kEnter});
  s.Run();
  EXPECT_EQ(printer.Output(),
            LabelCopyBytes(KindOfName(k.master).kind, k.records[0], kOneInch, false) +
                "\x1b\x0eSpace Trek\r\n" + "\x1b\x0e\r\n\r\n\r\n\r\n\r\n" +
                Labels(k, k.records, kOneInch));
  EXPECT_EQ(s.ColorAt(8, 31), "7/0");
}

TEST(BatchRun, TimeOutInAFeedEndsTheRunAtThatLabel) {
  const Kind& k = kKinds[0];  // business
  Scenario s;
  PlayedPrinter printer(s);
  printer.StallAt(8);  // the second feed line of the first label
  WriteRecords(s, k.master, k.records);
  StartWithSize(s, kOneAndHalfInch);
  s.Keys({'p', key::kEnter, 'b', key::kEnter});
  s.Then([&] { EXPECT_EQ(s.Text(14, 5, 12), "Device Out: "); });
  s.Keys({key::kEsc});
  // One box, one Esc: the run is over, as after a time-out on a body line.
  s.Then([&] {
    EXPECT_EQ(s.ColorAt(9, 4), "7/0");
    for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
  });
  s.Keys({key::kEnter, 'b', key::kEnter});
  s.Run();
  // The first label stopped two lines short; their places go out before the
  // next run's first label, so that label starts where a label starts.
  std::string first =
      LabelCopyBytes(KindOfName(k.master).kind, k.records[0], kOneAndHalfInch, false);
  EXPECT_EQ(printer.Output(),
            first.substr(0, first.size() - 6) + "\r\n\r\n" + Labels(k, k.records, kOneAndHalfInch));
  EXPECT_EQ(s.ColorAt(4, 31), "7/0");  // back on Business
}

TEST(BatchRun, SizeChangedWithF3AppliesFromTheNextLabel) {
  const Kind& k = kKinds[0];
  Scenario s;
  WriteRecords(s, k.master, k.records);
  s.StartUp().Keys({'p', key::kEnter, 'b', key::kEnter});
  // Typed while the first label prints: F3, then the size dialog's keys.
  s.Keys({key::kF3, key::kDown, key::kEnter});
  s.Run();
  EXPECT_EQ(s.Printed(), LabelCopyBytes(KindOfName(k.master).kind, k.records[0], kOneInch, false) +
                             Labels(k, {k.records[1], k.records[2]}, kOneAndHalfInch));
  EXPECT_EQ(s.Text(20, 11, 10), "1-1/2 Inch");
}

TEST(BatchRun, PortChangedWithF2TakesTheRestOfTheRun) {
  const Kind& k = kKinds[2];
  Scenario s;
  const std::string second = (s.dir() / "second.out").string();
  s.WriteFile("second.out", "");
  s.ports().devices[Port::kLpt2] = {second};
  WriteRecords(s, k.master, k.records);
  s.StartUp().Keys({'p', key::kEnter, 'f', key::kEnter, key::kF2, key::kDown, key::kEnter});
  s.Run();
  EXPECT_EQ(s.Printed(), LabelCopyBytes(KindOfName(k.master).kind, k.records[0], kOneInch, false));
  EXPECT_EQ(s.File("second.out"), Labels(k, {k.records[1], k.records[2]}, kOneInch));
  EXPECT_EQ(s.Text(19, 11, 5), "LPT2:");
  EXPECT_EQ(s.ColorAt(5, 31), "7/0");
}

// Counts of any length stay inside the Prn field, and the field is blank once
// the run is over, whether it ran to its end or stopped at a printer fault.
TEST(BatchCount, KeptInsideTheField) {
  const std::pair<long, const char*> cases[] = {
      {7, " 7 "},        {999, " 999 "},     {1000, " 1000"},    {99999, "99999"},
      {100000, " 100k"}, {99999999, " 99M"}, {1234567890, " 1G"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(BatchCountText(n), text) << n;
}

TEST(BatchRun, LongCountsLeaveTheBorderAndNoDigitsBehind) {
  const std::string panel_row = "│  Qty:     Prn:     │";
  const int per_label = LabelPitchLines(kOneInch);
  auto records = [](int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += RecordLine({"x", "", "", "", ""}, 5);
    return bytes;
  };
  {
    SCOPED_TRACE("to the end");
    Scenario s;
    s.WriteFile("FREESTYL.DB", records(10001));
    const std::map<int, std::string> shown{{1000, " 1000│"}, {10001, "10001│"}};
    int line = 0, seen = 0;
    PlayStatus(s.ports(), [&]() -> std::optional<int> {
      if (line % per_label == 0) {
        if (auto it = shown.find(line / per_label + 1); it != shown.end()) {
          EXPECT_EQ(s.Text(21, 19, 6), it->second);
          ++seen;
        }
      }
      ++line;
      return std::nullopt;
    });
    s.StartUp().Keys({'p', key::kEnter, 'f', key::kEnter});
    s.Run();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(s.Text(21, 3, 22), panel_row);
  }
  {
    SCOPED_TRACE("off-line at label 1234");
    Scenario s;
    PlayedPrinter printer(s);
    printer.StatusAt(1233 * per_label + 1, PlayedPrinter::kOffLine);
    s.WriteFile("FREESTYL.DB", records(1234));
    s.StartUp().Keys({'p', key::kEnter, 'f', key::kEnter});
    s.Then([&] {
      EXPECT_EQ(s.Text(17, 31, 25), " Put Printer On-Line/Esc ");
      EXPECT_EQ(s.Text(21, 3, 22), "│  Qty: 1   Prn: 1234│");
    });
    s.Keys({key::kEsc});
    s.Run();
    EXPECT_EQ(s.Text(21, 3, 22), panel_row);
  }
}
}  // namespace
}  // namespace tagger::testing
