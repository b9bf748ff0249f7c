// SPDX-License-Identifier: MIT
// Printing through a print queue of a private CUPS scheduler: the printer gets
// the bytes a file port gets, one job a print action, and the printer's state
// shows as the device messages, with a way out and nothing printed twice.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "core/label_text.hpp"
#include "labels/record.hpp"
#include "printer/cups_queue.hpp"
#include "printer/printer.hpp"
#include "support/case_name.hpp"
#include "support/cups_server.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

constexpr Key Enter = key::kEnter, Esc = key::kEsc;

struct KindFile {
  const char* master;
  Key letter;  // its entry in the Print File menu
  std::vector<Fields> records;
};

const std::vector<KindFile> kKinds{
    {"BUSINESS.DB",
     'b',
     {{"Acme Tools", "Pat Lee", "1 Main St", "Suite 2", "Boulder", "CO", "80301"},
      {"Bare Co", "", "", "", "Austin", "TX", "73301"}}},
    {"PERSONAL.DB", 'p', {{"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301", ""}}},
    {"FREESTYL.DB", 'f', {{"one", "", "three", "", ""}, {"1", "2", "3", "4", "5"}}},
    {"SOFTWARE.DB", 's', {{"WordMill", "2.1", "A-77", "Program Disk", "1", "3", "Mill Soft"}}},
    {"VIDEO.DB", 'v', {{"Space Trek", "The Sequel", "95", "G", ""}}},
};

void StartUpWithSize(Scenario& s, LabelSize size) {
  s.Keys({Esc, Enter});
  if (size == kOneAndHalfInch)
    s.Keys({'b', Enter});
  else if (size == kTwoAndThreeQuarterInch)
    s.Keys({'c', Enter});
  else
    s.Keys({Esc});
}

void WriteRecords(Scenario& s, const KindFile& k, const std::vector<Fields>& records) {
  std::string bytes;
  for (const Fields& f : records) bytes += RecordLine(f, KindOfName(k.master).field_count);
  s.WriteFile(k.master, bytes);
}

// Print File of the kind's master file, in the size, on a port that leads to
// `target` (a file port when empty); what the printer got.
std::string PrintFileRun(const KindFile& k, LabelSize size, const CupsServer* server,
                         const std::vector<Fields>& records) {
  Scenario s;
  if (server) s.ports().devices[Port::kLpt1] = {server->target()};
  WriteRecords(s, k, records);
  StartUpWithSize(s, size);
  s.Keys({'p', Enter, k.letter, Enter});
  EXPECT_EQ(s.Run(), -1);
  if (!server) return s.Printed();
  server->WaitIdle();
  return server->Printed();
}

class QueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<CupsServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    if (!server_->Usable()) return;
    server_->ClearState();
    server_->Resume();
    server_->Admin("cupsaccept " + server_->queue());
    printed_before_ = server_->Printed().size();
    jobs_before_ = server_->JobCount();
  }
  // What the printer got, and the jobs done, since the test began.
  std::string PrintedNow() const { return server_->Printed().substr(printed_before_); }
  int JobsNow() const { return server_->JobCount() - jobs_before_; }

  static std::unique_ptr<CupsServer> server_;
  std::size_t printed_before_ = 0;
  int jobs_before_ = 0;
};
std::unique_ptr<CupsServer> QueueTest::server_;

class EveryKindAndSize : public QueueTest,
                         public ::testing::WithParamInterface<std::tuple<int, LabelSize>> {};

TEST_P(EveryKindAndSize, ThroughTheQueueAsOnAFilePortInOneJob) {
  if (!server_->ok()) return;
  const KindFile& k = kKinds[std::get<0>(GetParam())];
  const LabelSize size = std::get<1>(GetParam());
  const std::string on_file = PrintFileRun(k, size, nullptr, k.records);
  ASSERT_FALSE(on_file.empty());
  PrintFileRun(k, size, server_.get(), k.records);
  EXPECT_EQ(PrintedNow(), on_file);
  EXPECT_EQ(JobsNow(), 1);
  EXPECT_NE(server_->Jobs().find(std::string(" tagger: ") + k.master + "\n"), std::string::npos)
      << server_->Jobs();
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndSizes, EveryKindAndSize,
    ::testing::Combine(::testing::Range(0, 5),
                       ::testing::Values(kOneInch, kOneAndHalfInch, kTwoAndThreeQuarterInch)),
    [](const auto& info) {
      return CaseNameOf(std::string(kKinds[std::get<0>(info.param)].master).substr(0, 4) + "_" +
                        std::string(Name(std::get<1>(info.param))));
    });

TEST_F(QueueTest, TenThousandRecordsAreOneJobWithEveryByte) {
  if (!server_->ok()) return;
  const KindFile& k = kKinds[0];
  std::vector<Fields> records;
  for (int i = 0; i < 10000; ++i)
    records.push_back({"Firm " + std::to_string(i), "Pat", "1 Main St", "", "Boulder", "CO",
                       std::to_string(10000 + i)});
  const std::string on_file = PrintFileRun(k, kOneInch, nullptr, records);
  std::string every_label;
  for (const Fields& f : records)
    every_label += LabelCopyBytes(Kind::kBusiness, f, kOneInch, false);
  ASSERT_TRUE(on_file == every_label);
  PrintFileRun(k, kOneInch, server_.get(), records);
  EXPECT_EQ(PrintedNow().size(), on_file.size());
  EXPECT_TRUE(PrintedNow() == on_file);
  EXPECT_EQ(JobsNow(), 1);
}

// Each test label of Align Label is a job of its own, printed as on a file port.
TEST_F(QueueTest, EveryTestLabelIsAJob) {
  if (!server_->ok()) return;
  std::string on_file;
  for (const CupsServer* server : {static_cast<CupsServer*>(nullptr), server_.get()}) {
    Scenario s;
    if (server) s.ports().devices[Port::kLpt1] = {server->target()};
    // Start-up (the size accepted), the bar rests on Align Label: Enter opens
    // it, and each Enter then prints the test label.
    s.Keys({Esc, Enter, Esc, Enter, Enter, Enter});
    EXPECT_EQ(s.Run(), -1);
    if (!server) on_file = s.Printed();
  }
  ASSERT_FALSE(on_file.empty());
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), on_file);
  EXPECT_EQ(JobsNow(), 2);
  EXPECT_NE(server_->Jobs().find(" tagger: Test Label\n"), std::string::npos) << server_->Jobs();
}

TEST(QueueReasons, FaultsAreReportsAndErrorsNotWarnings) {
  const std::pair<const char*, int> reasons[] = {{"media-empty-error", code::kOutOfPaper},
                                                 {"media-empty", code::kOutOfPaper},
                                                 {"media-needed-report", code::kOutOfPaper},
                                                 {"media-empty-warning", 0},
                                                 {"offline-report", code::kDeviceFault},
                                                 {"paused", code::kDeviceFault},
                                                 {"toner-low-warning", 0},
                                                 {"none", 0},
                                                 {"media-jam-error", code::kDeviceFault},
                                                 {"door-open-report", 0}};
  for (const auto& [reason, c] : reasons) EXPECT_EQ(QueueReasonCode(reason), c) << reason;
}

// The personal form filled and printed in `copies` copies.
void PrintPersonal(Scenario& s, char copies) {
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Ann", "", "", "Town", "ZZ", "00001"}) s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter, static_cast<Key>(copies), Enter});
}

std::string PersonalCopies(int n) {
  std::string one =
      LabelCopyBytes(Kind::kPersonal, {"Ann", "", "", "Town", "ZZ", "00001", ""}, kOneInch, false);
  std::string out;
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

// What a wait for a key saw: the prompt line and the device-out box's row.
struct Seen {
  std::string prompt, box, printed;
};

struct StateCase {
  const char* name;
  const char* state;   // reported by the printer while the job waits; "" for none
  bool stopped;        // the queue stopped before the copies print
  const char* prompt;  // the prompt line while the printer is at fault
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class PrinterState : public QueueTest, public ::testing::WithParamInterface<StateCase> {};

// The message; Enter leaves it standing, Esc once the printer is put right
// prints the copies, once.
TEST_P(PrinterState, ShowsItsMessageAndPrintsOnceItClears) {
  if (!server_->ok()) return;
  const StateCase& c = GetParam();
  if (*c.state) server_->SetState(c.state);
  if (c.stopped) server_->Stop();
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  PrintPersonal(s, '2');
  std::vector<Seen> seen;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;  // a look for typed keys
    seen.push_back({s.Text(12, 31, 44), s.Text(14, 3, 73), PrintedNow()});
    if (seen.size() == 1) return Enter;
    if (seen.size() == 2) {
      server_->ClearState();
      server_->Resume();
      server_->WaitReady();
      return Esc;
    }
    return std::nullopt;  // the end of the script
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(seen.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(seen[i].prompt, c.prompt) << i;
    EXPECT_EQ(seen[i].printed, "") << i;
  }
  EXPECT_EQ(seen[2].prompt.substr(0, 18), "Revise This Entry?");
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), PersonalCopies(2));
  EXPECT_EQ(JobsNow(), 1);
  EXPECT_NE(server_->Jobs().find(" tagger: Personal x 2\n"), std::string::npos) << server_->Jobs();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(States, PrinterState, ::testing::Values(
    StateCase{"MediaEmpty", "media-empty-error", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    StateCase{"MediaNeeded", "media-needed", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    StateCase{"OfflineReport", "offline-report", false,
              "Device Fault:Put Printer On-Line/Press [Esc]"},
    StateCase{"StoppedQueue", "", true, "Device Fault:Put Printer On-Line/Press [Esc]"}),
    tagger::testing::ByCaseName);
// clang-format on

// A fractional count (".5") prints the next whole number of copies, as one
// job that says how many.
TEST_F(QueueTest, FractionalCopiesAreOneJobOfTheCopiesPrinted) {
  if (!server_->ok()) return;
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Ann", "", "", "Town", "ZZ", "00001"}) s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter}).Type(".5").Keys({Enter});
  EXPECT_EQ(s.Run(), -1);
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), PersonalCopies(1));
  EXPECT_EQ(JobsNow(), 1);
  EXPECT_NE(server_->Jobs().find(" tagger: Personal x 1\n"), std::string::npos) << server_->Jobs();
}

// Copies given up at a printer fault (Esc until the retries run out) never
// print later, when the printer is back. A stopped queue is asked again at
// each Esc and gets nothing meanwhile; a job handed over whole that waits at
// the printer's fault is taken out of the queue.
struct GivenUpCase {
  const char* name;
  bool stopped;  // the queue stopped before the copies; else the printer off-line
};

void PrintTo(const GivenUpCase& c, std::ostream* os) { *os << c.name; }

class CopiesGivenUp : public QueueTest, public ::testing::WithParamInterface<GivenUpCase> {};

TEST_P(CopiesGivenUp, AreNeverPrintedLater) {
  if (!server_->ok()) return;
  const bool stopped = GetParam().stopped;
  if (stopped)
    server_->Stop();
  else
    server_->SetState("offline-report");
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  PrintPersonal(s, '2');
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.back().starts_with("Revise This Entry?")) return std::nullopt;
    return Esc;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Device Fault:Put Printer On-Line/Press [Esc]");
  EXPECT_NE(
      std::find(prompts.begin(), prompts.end(), "Given Up: Copies Not Printed/Press [Esc]    "),
      prompts.end());
  if (stopped)
    server_->Resume();
  else
    server_->ClearState();
  server_->WaitReady();
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), "");
  EXPECT_EQ(JobsNow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, CopiesGivenUp,
                         ::testing::Values(GivenUpCase{"QueueStopped", true},
                                           GivenUpCase{"JobWaitingAtAnOffLinePrinter", false}),
                         tagger::testing::ByCaseName);

// A printer that takes the job and never finishes it: the screen says so after
// the stall time-out, Esc goes on, and the spooler prints the job later, once.
TEST_F(QueueTest, StalledPrinterShowsTheDeviceOutBoxAfterTheTimeOut) {
  if (!server_->ok()) return;
  server_->SetState("");
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  s.ports().stall_timeout = Millis(600);
  PrintPersonal(s, '1');
  std::vector<Seen> seen;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    seen.push_back({s.Text(12, 31, 44), s.Text(14, 3, 73), PrintedNow()});
    return seen.size() == 1 ? std::optional<Key>(Esc) : std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].box,
            "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │");
  EXPECT_EQ(seen[1].prompt.substr(0, 18), "Revise This Entry?");
  server_->ClearState();
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), PersonalCopies(1));
}

struct AwayCase {
  const char* name;
  const char* what;  // "missing", "rejecting"
};

void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class QueueAway : public QueueTest, public ::testing::WithParamInterface<AwayCase> {};

// A queue that is not there or takes no jobs is a device that is not there:
// the box at start-up, and printing leaves nothing behind.
TEST_P(QueueAway, IsADeviceNotAvailable) {
  if (!server_->ok()) return;
  const std::string what = GetParam().what;
  Scenario s;
  s.ports().devices[Port::kLpt1] = {what == "missing" ? "cups:NoSuchQueue" : server_->target()};
  if (what == "rejecting") server_->Admin("cupsreject " + server_->queue());
  s.Keys({Esc, Enter});  // the port accepted as it stands
  std::string box;
  s.Then([&] { box = s.Text(14, 3, 73); });
  s.Keys({Esc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(box, "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │");
  EXPECT_EQ(JobsNow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueAway,
                         ::testing::Values(AwayCase{"Missing", "missing"},
                                           AwayCase{"Rejecting", "rejecting"}),
                         tagger::testing::ByCaseName);

// Faults in the middle of a batch run on a scheduler of the test's own: each
// ends with a box and Esc back in the main menu, and the printer never gets a
// label twice (nor a part of one from a job that was cut off).
constexpr const char* kDeviceOut =
    "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │";

struct MidRunCase {
  const char* name;
  const char* fault;  // "stop", "delete", "kill", "freeze"
  const char* box;    // a part of what shows
};

void PrintTo(const MidRunCase& c, std::ostream* os) { *os << c.name; }

class MidRun : public ::testing::TestWithParam<MidRunCase> {};

TEST_P(MidRun, EndsWithABoxAndAWayOutAndNoLabelTwice) {
  CupsServer server;
  if (!server.Usable()) return;
  const std::string fault = GetParam().fault;
  const KindFile& k = kKinds[2];
  std::vector<Fields> records;
  for (int i = 0; i < 3000; ++i) records.push_back({"label " + std::to_string(i), "", "", "", ""});
  const std::string whole = PrintFileRun(k, kOneInch, nullptr, records);
  std::set<std::size_t> label_ends{0};
  std::size_t end = 0;
  for (const Fields& f : records)
    label_ends.insert(end += LabelCopyBytes(Kind::kFreestyle, f, kOneInch, false).size());
  ASSERT_EQ(end, whole.size());

  Scenario s;
  s.ports().devices[Port::kLpt1] = {server.target()};
  s.ports().stall_timeout = Millis(2000);
  WriteRecords(s, k, records);
  s.StartUp().Keys({'p', Enter, k.letter, Enter});
  int looks = 0;
  std::vector<std::string> boxes;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) {
      // Some labels into the run, the fault.
      if (++looks == 20) {
        if (fault == "stop") server.Stop();
        if (fault == "delete") server.Delete();
        if (fault == "kill") server.Kill();
        if (fault == "freeze") server.Freeze();
      }
      return std::nullopt;
    }
    boxes.push_back(s.Row(12) + "\n" + s.Row(14) + "\n" + s.Row(17));
    return boxes.size() == 1 ? std::optional<Key>(Esc) : std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(GetParam().box), std::string::npos) << boxes[0];
  // Back in the main menu, Print File highlighted.
  EXPECT_EQ(s.ColorAt(9, 4), "7/0") << boxes[1];
  if (fault == "freeze") server.Thaw();
  if (fault == "stop") server.Resume();
  if (fault != "kill") server.WaitIdle();
  if (server.ok()) {
    const std::string printed = server.Printed();
    EXPECT_LE(printed.size(), whole.size());
    EXPECT_TRUE(whole.starts_with(printed));
    EXPECT_TRUE(label_ends.contains(printed.size())) << "a part of a label: " << printed.size();
    if (fault == "stop") {
      EXPECT_GT(printed.size(), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MidRun,
    ::testing::Values(MidRunCase{"StoppedQueue", "stop", "│ Put Printer On-Line/Esc  │"},
                      MidRunCase{"QueueDeleted", "delete", kDeviceOut},
                      MidRunCase{"SchedulerKilled", "kill", kDeviceOut},
                      MidRunCase{"SchedulerStopsAnswering", "freeze", kDeviceOut}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

struct NoteSink final : FailureSink {
  Resolution Fail(int c) override {
    codes.push_back(c);
    return Resolution::kContinue;
  }
  std::vector<int> codes;
};

// The program ended by a signal while a job is written (a hang-up, kill): the
// spooler is left with no job open and prints nothing of it.
TEST_F(QueueTest, ProgramKilledMidJobLeavesNoJobOpen) {
  if (!server_->ok()) return;
  for (int sig : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(sig);
    pid_t pid = ::fork();
    if (pid == 0) {
      NoteSink sink;
      PortTable ports = PortTable::AllTo("/dev/null");
      ports.devices[Port::kLpt1] = {server_->target()};
      Printer ch(sink, ports);
      ch.OpenPort(Port::kLpt1);
      ch.BeginJob("tagger: Business x 1");
      ch.PrintLine("half a label");
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    server_->WaitIdle();
    int jobs;
    cups_job_t* list = nullptr;
    jobs =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, server_->queue().c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(jobs, list);
    EXPECT_EQ(jobs, 0);
    EXPECT_EQ(PrintedNow(), "");
  }
}

// A document the spooler never got whole (the scheduler went away while it was
// written) printed nothing: its bytes are not counted as sent. The label it
// cut owes the places of all its lines, as on a device that dropped what it
// had taken, and the screen is told no label went out whole.
TEST(QueueLost, DocumentCutOffWithTheSchedulerIsNotCountedAsSent) {
  CupsServer server;
  if (!server.Usable()) return;
  NoteSink sink;
  PortTable ports = PortTable::AllTo("/dev/null");
  ports.devices[Port::kLpt1] = {server.target()};
  Printer ch(sink, ports);
  std::vector<std::optional<long>> told;
  ch.AfterDrop([&](std::optional<long> last_whole) { told.push_back(last_whole); });
  ch.OpenPort(Port::kLpt1);
  ch.BeginJob("tagger: Freestyle x 2");
  {
    Printer::Label first(ch, 3, {}, 1);
    for (const char* line : {"a1", "a2", "a3"}) ch.PrintLine(line);
  }
  {
    Printer::Label second(ch, 3, {}, 2);
    ch.PrintLine("b1");
    server.Kill();
    ch.PrintLine(std::string(100000, 'b'));  // more than libcups buffers: the write fails
    ch.PrintLine("b3");
  }
  EXPECT_FALSE(sink.codes.empty());
  EXPECT_EQ(ch.Owed(), "\r\n\r\n\r\n");
  EXPECT_EQ(told, std::vector<std::optional<long>>{0});
  ch.AbandonJob();
}

// A job the spooler aborted (the printer failed it) is not followed as if it
// were still printing: the end of the job says at once that the printer is not
// there, not after the stall time-out that a job still printing would get.
TEST(QueueJobAborted, EndsAsAPrinterNotAvailable) {
  CupsServer server;
  if (!server.Usable()) return;
  server.FailJobs();
  NoteSink sink;
  PortTable ports = PortTable::AllTo("/dev/null");
  ports.devices[Port::kLpt1] = {server.target()};
  ports.stall_timeout = Millis(3000);
  Printer ch(sink, ports);
  ch.OpenPort(Port::kLpt1);
  {
    Printer::Job job(ch, "tagger: Freestyle x 1");
    ch.PrintLine("a label");
    job.End();
  }
  EXPECT_EQ(sink.codes, std::vector<int>{code::kDeviceUnavailable});
  EXPECT_EQ(server.Printed(), "");
}

}  // namespace
}  // namespace tagger::testing
