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
#include <thread>
#include <tuple>

#include "base/error_codes.hpp"
#include "base/sys_calls.hpp"
#include "core/label_layouts.hpp"
#include "labels/record.hpp"
#include "printer/cups_queue.hpp"
#include "printer/printer.hpp"
#include "support/case_name.hpp"
#include "support/cups_server.hpp"
#include "support/label_bytes.hpp"
#include "support/lost_run.hpp"
#include "support/scenario.hpp"
#include "support/temp_dir.hpp"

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
  const std::pair<const char*, Failure> reasons[] = {
      {"media-empty-error", code::kOutOfPaper},   {"media-empty", code::kOutOfPaper},
      {"media-needed-report", code::kOutOfPaper}, {"media-empty-warning", Failure::kNone},
      {"offline-report", code::kDeviceFault},     {"paused", code::kDeviceFault},
      {"toner-low-warning", Failure::kNone},      {"none", Failure::kNone},
      {"media-jam-error", code::kDeviceFault},    {"door-open-report", Failure::kNone}};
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
    // Out of labels says most, whichever reason the printer gave first.
    StateCase{"MediaEmptyThenOffline", "media-empty-error,offline-report", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    StateCase{"OfflineThenMediaEmpty", "offline-report,media-empty-error", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    StateCase{"StoppedQueue", "", true, "Device Fault:Put Printer On-Line/Press [Esc]"}),
    tagger::testing::ByCaseName);
// clang-format on

// The clock the queue's answers age on, moved by the test.
class StoppedClock final : public sys::Calls {
 public:
  std::chrono::steady_clock::time_point Now() override { return now; }
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

// A queue's "ready" holds for a quarter of a second, not for ever: a queue
// that stops taking jobs meanwhile is found out once the answer is older.
TEST_F(QueueTest, ReadyAnswerAges) {
  if (!server_->ok()) return;
  StoppedClock clock;
  sys::Install(&clock);
  PortTable table = PortTable::AllTo("");
  CupsQueue queue;
  ASSERT_EQ(queue.Open(PortTarget::Parse(server_->target()), table), Failure::kNone);
  EXPECT_EQ(queue.StatusCode(table), Failure::kNone);
  server_->Admin("cupsreject " + server_->queue());
  EXPECT_EQ(queue.StatusCode(table), Failure::kNone);  // asked just now
  clock.now += Millis(300);
  EXPECT_EQ(queue.StatusCode(table), code::kDeviceUnavailable);
  queue.Close();
  sys::Install(nullptr);
  server_->Admin("cupsaccept " + server_->queue());
}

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

// A job the spooler has that waits with the printer at no fault (a slow
// printer, another job first, a held job, a queue that stopped taking jobs
// after it took this one) is never "not available": a box says the job waits,
// and goes when it is done, or Esc stops the waiting and leaves the job to the
// spooler. The copies print once either way.
constexpr const char* kDeviceOut =
    "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │";
constexpr const char* kJobWaits =
    "│ Printing: Job Waits In The Queue.  Press [Esc] To Stop Waiting.        │";

struct WaitCase {
  const char* name;
  const char* how;  // "slow", "behind", "held", "rejecting", "stalled"
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class JobWaits : public QueueTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void TearDown() override {
    server_->SetSlow(0);
    server_->ClearState();
    server_->Admin("lpadmin -p " + server_->queue() + " -R job-hold-until-default");
    server_->Admin("cupsaccept " + server_->queue());
    server_->WaitIdle();
  }
};

TEST_P(JobWaits, IsShownWaitingNeverNotAvailableAndPrintsOnce) {
  if (!server_->ok()) return;
  const std::string how = GetParam().how;
  const std::string queue = server_->queue();
  if (how == "slow" || how == "behind") server_->SetSlow(2);
  if (how == "stalled" || how == "rejecting") server_->SetState("");
  if (how == "held")
    server_->Admin("lpadmin -p " + queue + " -o job-hold-until-default=indefinite");
  if (how == "behind") {
    // Another user's job first, which takes its time at the printer.
    testing::TempDir other;
    other.Write("other.prn", "another user's job\r\n");
    ASSERT_TRUE(
        server_->Admin("lp -d " + queue + " -o raw " + (other.path() / "other.prn").string()));
  }
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  s.ports().stall_timeout = Millis(600);
  PrintPersonal(s, '2');
  bool boxed = false, device_out = false;
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    const std::string row = s.Text(14, 3, 74);
    device_out = device_out || row.find("Device Out") != std::string::npos;
    if (deadline) {
      if (row != kJobWaits) return std::nullopt;
      if (!boxed) {
        if (how == "rejecting") {
          server_->Admin("cupsreject " + queue);
          server_->ClearState();
        }
      }
      boxed = true;
      if (how == "held") {
        cups_job_t* jobs = nullptr;
        const int n =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        for (int i = 0; i < n; ++i)
          server_->Admin("lp -i " + std::to_string(jobs[i].id) + " -H resume");
        cupsFreeJobs(n, jobs);
      }
      // A stalled printer is waited for until the user stops waiting.
      return how == "stalled" ? std::optional<Key>(Esc) : std::nullopt;
    }
    prompts.push_back(s.Text(12, 31, 44));
    return std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  EXPECT_TRUE(boxed);
  EXPECT_FALSE(device_out);
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0].substr(0, 18), "Revise This Entry?");
  // The box is gone and what it covered is back.
  EXPECT_NE(s.Text(14, 3, 74), kJobWaits);
  server_->ClearState();
  server_->WaitIdle();
  const std::string printed = PrintedNow();
  EXPECT_EQ(printed.substr(how == "behind" ? std::string("another user's job\r\n").size() : 0),
            PersonalCopies(2));
  EXPECT_EQ(JobsNow(), how == "behind" ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobWaits,
                         ::testing::Values(WaitCase{"SlowPrinter", "slow"},
                                           WaitCase{"BehindAnotherJob", "behind"},
                                           WaitCase{"HeldJob", "held"},
                                           WaitCase{"QueueRejectsAfterItTookTheJob", "rejecting"},
                                           WaitCase{"StalledUntilEsc", "stalled"}),
                         tagger::testing::ByCaseName);

// A Print File run whose job waits at a slow printer: while it is shown
// waiting, Prn counts every label, all of which the spooler has.
TEST_F(QueueTest, RunWaitingAtASlowPrinterCountsEveryLabelHandedOver) {
  if (!server_->ok()) return;
  server_->SetSlow(2);
  const KindFile& k = kKinds[2];
  std::vector<Fields> records;
  for (int i = 0; i < 300; ++i) records.push_back({"label " + std::to_string(i), "", "", "", ""});
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  s.ports().stall_timeout = Millis(600);
  WriteRecords(s, k, records);
  s.StartUp().Keys({'p', Enter, k.letter, Enter});
  std::string prn_while_waiting;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline && prn_while_waiting.empty() && s.Text(14, 3, 74) == kJobWaits)
      prn_while_waiting = s.Text(21, 19, 5);
    return std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  server_->SetSlow(0);
  EXPECT_EQ(prn_while_waiting, " 300 ");
  server_->WaitIdle();
  EXPECT_EQ(JobsNow(), 1);
}

// Given up after the fourth message, the job is asked first: one that printed
// meanwhile (the printer put right before the last Esc) is no "Not Printed",
// and prints once. Copies and the test label alike, and a queue that was
// stopped and enabled again.
struct FixedCase {
  const char* name;
  const char* fault;  // "media-empty-error", or "stop" for a stopped queue
  bool test_label;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedBeforeTheLastEsc : public QueueTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedBeforeTheLastEsc, IsNoNotPrintedAndPrintsOnce) {
  if (!server_->ok()) return;
  const FixedCase& c = GetParam();
  const bool stop = std::string(c.fault) == "stop";
  if (stop)
    server_->Stop();
  else
    server_->SetState(c.fault);
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server_->target()};
  std::string on_file;
  if (c.test_label) {
    Scenario f;
    f.Keys({Esc, Enter, Esc, Enter, Enter});
    EXPECT_EQ(f.Run(), -1);
    on_file = f.Printed();
    s.Keys({Esc, Enter, Esc, Enter, Enter});
  } else {
    on_file = PersonalCopies(2);
    PrintPersonal(s, '2');
  }
  std::vector<std::string> prompts;
  int faults = 0;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.back().starts_with("Out Of Labels") || prompts.back().starts_with("Device Fault")) {
      if (++faults == 4) {
        // Put right, and the job done, before the fourth Esc.
        if (stop)
          server_->Resume();
        else
          server_->ClearState();
        server_->WaitIdle();
      }
      return Esc;
    }
    return std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(faults, 4);
  for (const std::string& p : prompts) EXPECT_EQ(p.find("Not Printed"), std::string::npos) << p;
  server_->WaitIdle();
  EXPECT_EQ(PrintedNow(), on_file);
  EXPECT_EQ(JobsNow(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedBeforeTheLastEsc,
    ::testing::Values(FixedCase{"CopiesOutOfLabels", "media-empty-error", false},
                      FixedCase{"TestLabelOutOfLabels", "media-empty-error", true},
                      FixedCase{"CopiesQueueStoppedAndEnabled", "stop", false}),
    tagger::testing::ByCaseName);

// A fault a cancelled job's backend left behind (it was killed before taking
// it back) does not stop the next job on a printer that is ready: the job is
// submitted, and prints.
TEST(QueueLeftBehind, ReasonOfACancelledJobDoesNotStopTheNextJob) {
  // A scheduler of its own: the reason stays on its printer.
  CupsServer server;
  if (!server.Usable()) return;
  server.KeepStates();
  server.SetState("media-empty-error");
  {
    Scenario s;
    s.ports().devices[Port::kLpt1] = {server.target()};
    PrintPersonal(s, '1');
    s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
      if (deadline || s.Text(12, 31, 18) == "Revise This Entry?") return std::nullopt;
      return Esc;  // until the copies are given up, and their job cancelled
    });
    EXPECT_EQ(s.Run(), -1);
  }
  server.ClearState();
  server.WaitIdle();
  ASSERT_NE(server.Reasons().find("media-empty-error"), std::string::npos) << server.Reasons();
  ASSERT_EQ(server.Printed(), "");
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server.target()};
  PrintPersonal(s, '1');
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    return prompts.back().starts_with("Revise") ? std::nullopt : std::optional<Key>(Esc);
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0].substr(0, 18), "Revise This Entry?");
  server.WaitIdle();
  EXPECT_EQ(server.Printed(), PersonalCopies(1));
  EXPECT_EQ(server.JobCount(), 1);
}

// The scheduler stopped while copies are written (a package upgrade restarts
// it): the job it was given is lost whole, and goes again, whole, once the
// scheduler answers. Every copy prints exactly once; or, when it never comes
// back, the screen says the copies were not printed, and none of them is.
struct RestartCase {
  const char* name;
  bool comes_back;  // started again at the first device-out box
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class SchedulerRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(SchedulerRestart, LosesNoCopy) {
  CupsServer server;
  if (!server.Usable()) return;
  const bool comes_back = GetParam().comes_back;
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server.target()};
  PrintPersonal(s, '5');
  int looks = 0;
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) {
      if (++looks == 2) server.Shutdown();  // a copy or two in
      return std::nullopt;
    }
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.back().starts_with("Revise")) return std::nullopt;
    if (s.Text(14, 3, 73) == kDeviceOut && comes_back) {
      EXPECT_TRUE(server.Restart());
    }
    return Esc;
  });
  EXPECT_EQ(s.Run(), -1);
  const bool not_printed =
      std::find(prompts.begin(), prompts.end(), "Given Up: Copies Not Printed/Press [Esc]    ") !=
      prompts.end();
  EXPECT_EQ(not_printed, !comes_back);
  if (!comes_back) {
    EXPECT_TRUE(server.Restart());
  }
  server.WaitIdle();
  EXPECT_EQ(server.Printed(), comes_back ? PersonalCopies(5) : "");
  EXPECT_EQ(server.JobCount(), comes_back ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerRestart,
                         ::testing::Values(RestartCase{"ComesBack", true},
                                           RestartCase{"StaysAway", false}),
                         tagger::testing::ByCaseName);

// A scheduler that takes connections and never answers (stopped): it is found
// out within a short request time-out, not the printer's stall time-out, so
// the start-up box and each box of a copy come quickly (a few seconds), and
// the copy is given up after its fourth box, printing nothing later.
TEST(QueueNeverAnswers, GivesTheBoxesAndAWayOut) {
  CupsServer server;
  if (!server.Usable()) return;
  server.Freeze();
  {
    Scenario s;
    s.ports().devices[Port::kLpt1] = {server.target()};
    s.Keys({Esc, Enter});  // the port accepted as it stands: its box
    std::string box;
    s.Then([&] { box = s.Text(14, 3, 73); });
    s.Keys({Esc});
    EXPECT_EQ(s.Run(), -1);
    EXPECT_EQ(box, kDeviceOut);
  }
  server.Thaw();
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server.target()};
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Ann", "", "", "Town", "ZZ", "00001"}) s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter, '1'});
  s.Then([&] { server.Freeze(); });
  s.Keys({Enter});
  std::vector<std::string> prompts;
  int boxes = 0;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    if (s.Text(14, 3, 73) == kDeviceOut) ++boxes;
    return prompts.back().starts_with("Revise") ? std::nullopt : std::optional<Key>(Esc);
  });
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(boxes, 4);
  EXPECT_NE(
      std::find(prompts.begin(), prompts.end(), "Given Up: Copies Not Printed/Press [Esc]    "),
      prompts.end());
  server.Thaw();
  server.WaitIdle();
  EXPECT_EQ(server.Printed(), "");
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
  ExpectFaultMidRunBoxAndWayOut(
      s,
      [&] {
        if (fault == "stop") server.Stop();
        if (fault == "delete") server.Delete();
        if (fault == "kill") server.Kill();
        if (fault == "freeze") server.Freeze();
      },
      GetParam().box);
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

// A Print File run larger than is kept for sending again, its job lost with
// the scheduler part way: the box shows Prn 0 (the spooler took none of it),
// and no "Out Of Step" follows, for a lost job printed nothing at all.
TEST(MidRunLost, LargeRunShowsPrnZeroAndStaysInStep) {
  CupsServer server;
  if (!server.Usable()) return;
  const KindFile& k = kKinds[2];
  std::vector<Fields> records;
  for (int i = 0; i < 40000; ++i) records.push_back({"label " + std::to_string(i), "", "", "", ""});
  Scenario s;
  s.ports().devices[Port::kLpt1] = {server.target()};
  WriteRecords(s, k, records);
  s.StartUp().Keys({'p', Enter, k.letter, Enter});
  ExpectRunLostWholeInStep(s, server, 30000);
}

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

struct NoteSink final : FailureSink {
  Resolution Fail(Failure c) override {
    codes.push_back(c);
    return Resolution::kContinue;
  }
  std::vector<Failure> codes;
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

// A job the spooler never got whole (the scheduler went away while it was
// written, and did not come back before the action ended) printed nothing: its
// bytes are not counted as sent, no label of it started on the stock, and the
// screen is told no label went out whole.
TEST(QueueLost, JobCutOffWithTheSchedulerIsNotCountedAsSent) {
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
  ch.AbandonJob();
  EXPECT_EQ(ch.Owed(), "");
  EXPECT_EQ(told, std::vector<std::optional<long>>{0});
}

// A job larger than is kept for sending again, lost part way: nothing of it
// printed, which is known exactly however large it was, so the stock is in
// step (no "out of step") and Prn is told 0, at once.
TEST(QueueLost, LargeJobLostMidRunIsInStep) {
  CupsServer server;
  if (!server.Usable()) return;
  NoteSink sink;
  PortTable ports = PortTable::AllTo("/dev/null");
  ports.devices[Port::kLpt1] = {server.target()};
  Printer ch(sink, ports);
  std::vector<std::optional<long>> told;
  ch.AfterDrop([&](std::optional<long> last_whole) { told.push_back(last_whole); });
  ch.OpenPort(Port::kLpt1);
  Printer::Job job(ch, "tagger: FREESTYL.DB");
  const std::string line(60, 'x');
  long number = 1;
  for (; number <= 60000 && sink.codes.empty(); ++number) {
    Printer::Label label(ch, 3, {}, number);
    for (int i = 0; i < 3; ++i) ch.PrintLine(line);
    if (number == 20000) server.Kill();  // 3.7 MB in: more than is kept
  }
  ASSERT_FALSE(sink.codes.empty());
  EXPECT_EQ(told, std::vector<std::optional<long>>{0});
  EXPECT_EQ(ch.Owed(), "");
}

// A job the spooler aborted (the printer failed it) is not followed as if it
// were still printing: the end of the job says at once that the printer is not
// there, not after the stall time-out that a job still printing would get.
TEST(QueueJobAborted, EndsAsAPrinterNotAvailable) {
  // Aborted by the spooler, or cancelled there while it was followed: it never
  // prints, and is said at once not to be there, not waited for.
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "aborted");
    CupsServer server;
    if (!server.Usable()) return;
    if (cancelled)
      server.SetSlow(20);
    else
      server.FailJobs();
    NoteSink sink;
    PortTable ports = PortTable::AllTo("/dev/null");
    ports.devices[Port::kLpt1] = {server.target()};
    ports.stall_timeout = Millis(3000);
    Printer ch(sink, ports);
    ch.OpenPort(Port::kLpt1);
    std::thread canceller;
    if (cancelled) {
      canceller = std::thread([&] {
        while (server.ActiveJobs() == 0) std::this_thread::sleep_for(Millis(20));
        server.Admin("cancel -a " + server.queue());
      });
    }
    const auto began = std::chrono::steady_clock::now();
    {
      Printer::Job job(ch, "tagger: Freestyle x 1");
      ch.PrintLine("a label");
      job.End();
    }
    if (canceller.joinable()) canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, Millis(2500));
    EXPECT_EQ(sink.codes, std::vector<Failure>{code::kDeviceUnavailable});
    EXPECT_EQ(server.Printed(), "");
    server.SetSlow(0);
  }
}

}  // namespace
}  // namespace tagger::testing
