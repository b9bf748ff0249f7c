// SPDX-License-Identifier: MIT
// Printing through a print queue with a driver on a private CUPS scheduler:
// each label is a page of a PDF made by tagger-proof, one job an action, sent
// as application/pdf on the media chosen; the printer's faults show as they
// do for a raw queue, with a way out and no label lost or doubled.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "labels/record.hpp"
#include "printer/page_queue.hpp"
#include "printer/port_map.hpp"
#include "shell/command_line.hpp"
#include "support/case_name.hpp"
#include "support/cups_server.hpp"
#include "support/label_bytes.hpp"
#include "support/lost_run.hpp"
#include "support/scenario.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

constexpr Key Enter = key::kEnter, Esc = key::kEsc;
constexpr const char* kDeviceOut =
    "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │";

// The pages of each PDF document in `bytes` (the documents of the jobs, one
// after the other), as pdfinfo counts them.
std::vector<int> PagesOf(const std::string& bytes) {
  std::vector<int> pages;
  TempDir dir("tagger-pages");
  for (std::size_t at = bytes.find("%PDF-"); at != std::string::npos;) {
    const std::size_t next = bytes.find("%PDF-", at + 5);
    const std::string file = (dir.path() / "doc.pdf").string();
    std::ofstream(file, std::ios::binary) << bytes.substr(at, next - at);
    std::FILE* p = ::popen(("pdfinfo '" + file + "' 2>&1").c_str(), "r");
    int n = -1;
    char line[512];
    while (p && std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "Pages: %d", &n) == 1) break;
    if (p) ::pclose(p);
    pages.push_back(n);
    at = next;
  }
  return pages;
}

// An attribute of the queue's last job, as the scheduler keeps it.
std::string LastJobAttribute(const std::string& queue, const char* name) {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  int id = 0;
  for (int i = 0; i < n; ++i) id = std::max(id, jobs[i].id);
  cupsFreeJobs(n, jobs);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string value;
  if (ipp_attribute_t* a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr)
    value = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
  ippDelete(response);
  return value;
}

// The queue "Pages" on the scheduler's test backend, with the driver that
// keeps the PDF.
void AddPagesQueue(const CupsServer& server) {
  const std::string device =
      "tagger-test:'" + (server.socket().parent_path() / "printer").string() + "'";
  server.Admin("lpadmin -p Pages -E -v " + device + " -P '" TAGGER_PAGES_PPD "'");
}

// A scheduler with the raw queue and a queue "Pages" with a driver that takes
// PDF as it is, both on the test backend, and tagger-proof of this build.
class PageQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<CupsServer>();
    if (!server_->ok()) return;
    AddPagesQueue(*server_);
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    LookForProofAt(TAGGER_PROOF);
    if (!server_->Usable()) return;
    server_->ClearState();
    for (const char* q : {"Labels", "Pages"}) {
      server_->Admin(std::string("cupsenable ") + q);
      server_->Admin(std::string("cupsaccept ") + q);
    }
    WaitIdle();
    printed_before_ = server_->Printed().size();
    jobs_before_ = server_->JobCount();
  }
  // Until neither queue has a job left (a few seconds at most).
  static void WaitIdle() {
    for (int i = 0; i < 250; ++i) {
      int jobs = 0;
      for (const char* q : {"Labels", "Pages"}) {
        cups_job_t* list = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, q, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, list);
        jobs += std::max(n, 0);
      }
      if (jobs == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Until the page queue's printer reports nothing and is not stopped.
  static void WaitReady() {
    for (int i = 0; i < 250; ++i) {
      ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   "ipp://localhost/printers/Pages");
      ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
      ipp_attribute_t* reasons =
          response ? ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD) : nullptr;
      ipp_attribute_t* state =
          response ? ippFindAttribute(response, "printer-state", IPP_TAG_ENUM) : nullptr;
      const bool ready = reasons && ippGetCount(reasons) == 1 &&
                         std::string(ippGetString(reasons, 0, nullptr)) == "none" &&
                         !(state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED);
      ippDelete(response);
      if (ready) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string PrintedNow() const { return server_->Printed().substr(printed_before_); }
  int JobsNow() const { return server_->JobCount() - jobs_before_; }
  // A scenario whose LPT1 leads to `target`, its label sizes the program's.
  static void LeadTo(Scenario& s, const std::string& target) {
    s.ports().devices[Port::kLpt1] = {target};
    s.ports().label_pages = ProgramPorts({}).label_pages;
  }

  static std::unique_ptr<CupsServer> server_;
  std::size_t printed_before_ = 0;
  int jobs_before_ = 0;
};
std::unique_ptr<CupsServer> PageQueueTest::server_;

void PrintPersonal(Scenario& s, char copies) {
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Ann", "", "", "Town", "ZZ", "00001"}) s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter, static_cast<Key>(copies), Enter});
}

// The copies of a label are the pages of one job, on the media that holds the
// label best, as application/pdf; `raw` on the same queue sends the bytes.
struct CopiesCase {
  const char* name;
  const char* target;
  char copies;
  std::vector<int> pages;  // of each job's document; empty: the raw bytes
  const char* media;
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

class Copies : public PageQueueTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(Copies, ArePagesOfOneJob) {
  if (!server_->ok()) return;
  const CopiesCase& c = GetParam();
  Scenario s;
  LeadTo(s, c.target);
  PrintPersonal(s, c.copies);
  EXPECT_EQ(s.Run(), -1);
  WaitIdle();
  EXPECT_EQ(JobsNow(), 1);
  if (c.pages.empty()) {
    std::string one = LabelCopyBytes(Kind::kPersonal, {"Ann", "", "", "Town", "ZZ", "00001", ""},
                                     kOneInch, false);
    std::string all;
    for (char i = '1'; i <= c.copies; ++i) all += one;
    EXPECT_EQ(PrintedNow(), all);
    return;
  }
  EXPECT_EQ(PagesOf(PrintedNow()), c.pages);
  EXPECT_EQ(LastJobAttribute("Pages", "document-format-supplied"), "application/pdf");
  EXPECT_EQ(LastJobAttribute("Pages", "media"), c.media);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Copies, ::testing::Values(
    CopiesCase{"OneCopy", "cups:Pages", '1', {1}, "custom_27.87x88.9mm_27.87x88.9mm"},
    CopiesCase{"ThreeCopies", "cups:Pages", '3', {3}, "custom_27.87x88.9mm_27.87x88.9mm"},
    CopiesCase{"PagesSaid", "cups:Pages pages", '2', {2}, "custom_27.87x88.9mm_27.87x88.9mm"},
    CopiesCase{"MediaNamed", "cups:Pages media=58.91x101.6mm", '2', {2},
               "custom_58.91x101.6mm_58.91x101.6mm"},
    CopiesCase{"RawSaid", "cups:Pages raw", '2', {}, ""},
    CopiesCase{"RawQueue", "cups:Labels", '2', {}, ""}),
    tagger::testing::ByCaseName);
// clang-format on

struct RunCase {
  const char* name;
  Key size;  // the start-up dialog's letter: a, b or c
  int records;
  const char* target;
  std::vector<int> pages;
  const char* media;  // the job's media
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class FileRun : public PageQueueTest, public ::testing::WithParamInterface<RunCase> {};

// A Print File run is one job of one page a label (or the labels on sheets),
// on the media of the size.
TEST_P(FileRun, IsOneJobOfAPageALabel) {
  if (!server_->ok()) return;
  const RunCase& c = GetParam();
  Scenario s;
  LeadTo(s, c.target);
  std::string bytes;
  for (int i = 0; i < c.records; ++i)
    bytes += RecordLine({"Name " + std::to_string(i), "1 Road", "", "Town", "ZZ", "00001", ""},
                        KindOfName("PERSONAL.DB").field_count);
  s.WriteFile("PERSONAL.DB", bytes);
  s.Keys({Esc, Enter});
  if (c.size == 'a')
    s.Keys({Esc});
  else
    s.Keys({c.size, Enter});
  s.Keys({'p', Enter, 'p', Enter});
  EXPECT_EQ(s.Run(), -1);
  WaitIdle();
  EXPECT_EQ(JobsNow(), 1);
  EXPECT_EQ(PagesOf(PrintedNow()), c.pages);
  EXPECT_EQ(LastJobAttribute("Pages", "media"), c.media);
  EXPECT_NE(server_->Jobs().find(" tagger: PERSONAL.DB\n"), std::string::npos) << server_->Jobs();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FileRun, ::testing::Values(
    RunCase{"OneInch", 'a', 20, "cups:Pages", {20}, "custom_27.87x88.9mm_27.87x88.9mm"},
    RunCase{"OneAndAHalf", 'b', 4, "cups:Pages", {4}, "custom_41.63x88.9mm_41.63x88.9mm"},
    // None of its media holds 3.5 x 2.75 in: a page of the label's size, on
    // the queue's own media.
    RunCase{"TwoAndThreeQuarters", 'c', 3, "cups:Pages", {3}, ""},
    // 30 labels a sheet of 5160: a full sheet and 5 on the next.
    RunCase{"Sheet5160", 'a', 35, "cups:Pages sheet=avery-5160", {2}, ""}),
    tagger::testing::ByCaseName);
// clang-format on

struct Seen {
  std::string prompt, box, printed;
};

struct StateCase {
  const char* name;
  const char* state;  // reported by the printer while the job waits; "" for none
  bool stopped;       // the queue stopped before the copies print
  const char* prompt;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class PageState : public PageQueueTest, public ::testing::WithParamInterface<StateCase> {};

// A page queue's printer at fault shows the raw queue's message; Esc once it
// is put right prints the copies, once, as the pages of one job.
TEST_P(PageState, ShowsItsMessageAndPrintsOnceItClears) {
  if (!server_->ok()) return;
  const StateCase& c = GetParam();
  if (*c.state) server_->SetState(c.state);
  if (c.stopped) server_->Admin("cupsdisable Pages");
  Scenario s;
  LeadTo(s, "cups:Pages");
  PrintPersonal(s, '2');
  std::vector<Seen> seen;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    seen.push_back({s.Text(12, 31, 44), s.Text(14, 3, 73), PrintedNow()});
    if (seen.size() == 1) return Enter;  // the message stands
    if (seen.size() == 2) {
      server_->ClearState();
      server_->Admin("cupsenable Pages");
      WaitReady();
      return Esc;
    }
    return std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(seen.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(seen[i].prompt, c.prompt) << i;
    EXPECT_EQ(seen[i].printed, "") << i;
  }
  EXPECT_EQ(seen[2].prompt.substr(0, 18), "Revise This Entry?");
  WaitIdle();
  EXPECT_EQ(PagesOf(PrintedNow()), std::vector<int>{2});
  EXPECT_EQ(JobsNow(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(States, PageState, ::testing::Values(
    StateCase{"MediaEmpty", "media-empty-error", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    StateCase{"OfflineReport", "offline-report", false,
              "Device Fault:Put Printer On-Line/Press [Esc]"},
    StateCase{"StoppedQueue", "", true, "Device Fault:Put Printer On-Line/Press [Esc]"}),
    tagger::testing::ByCaseName);
// clang-format on

struct AwayCase {
  const char* name;
  const char* target;
  const char* what;  // "missing proof", "rejecting", "" for neither
  const char* note;  // the bottom row under the box, its start
};

void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class PageAway : public PageQueueTest, public ::testing::WithParamInterface<AwayCase> {};

// A page port that cannot print is a device that is not there: the box at
// start-up (with what to install when tagger-proof is missing) and no job.
TEST_P(PageAway, IsADeviceNotAvailable) {
  if (!server_->ok()) return;
  const AwayCase& c = GetParam();
  const std::string what = c.what;
  if (what == "missing proof") LookForProofAt("/nonexistent/tagger-proof");
  if (what == "rejecting") server_->Admin("cupsreject Pages");
  Scenario s;
  LeadTo(s, c.target);
  s.Keys({Esc, Enter});
  std::string box, note;
  s.Then([&] {
    box = s.Text(14, 3, 73);
    note = s.Text(25, 3, 76);
  });
  s.Keys({Esc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(box, kDeviceOut);
  EXPECT_EQ(note.substr(0, std::string(c.note).size()), c.note);
  EXPECT_EQ(JobsNow(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PageAway, ::testing::Values(
    AwayCase{"ProofMissing", "cups:Pages", "missing proof",
             "LPT1 cups:Pages needs tagger-proof: apt install pinewood-tagger-proof"},
    AwayCase{"Rejecting", "cups:Pages", "rejecting", "    "},
    AwayCase{"MissingQueue", "cups:NoSuchQueue pages", "", "    "},
    // The media was there when the ports file was read, and is not now.
    AwayCase{"MediaGone", "cups:Pages media=na_letter", "", "    "}),
    tagger::testing::ByCaseName);
// clang-format on

// A raw queue needs no tagger-proof: its bytes go as they are.
TEST_F(PageQueueTest, RawQueueNeedsNoProof) {
  if (!server_->ok()) return;
  LookForProofAt("/nonexistent/tagger-proof");
  Scenario s;
  LeadTo(s, "cups:Labels");
  PrintPersonal(s, '1');
  EXPECT_EQ(s.Run(), -1);
  WaitIdle();
  EXPECT_EQ(
      PrintedNow(),
      LabelCopyBytes(Kind::kPersonal, {"Ann", "", "", "Town", "ZZ", "00001", ""}, kOneInch, false));
}

// The scheduler killed while the copies wait at a fault: the job it had is
// kept (printed once it is back) or the copies go again, never both.
TEST_F(PageQueueTest, SchedulerGoneMidJobLosesNothingAndDoublesNothing) {
  if (!server_->ok()) return;
  server_->SetState("media-empty-error");
  Scenario s;
  LeadTo(s, "cups:Pages");
  PrintPersonal(s, '2');
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.size() == 1) {
      server_->Shutdown();
      return Esc;
    }
    if (prompts.size() == 2) {
      server_->ClearState();
      EXPECT_TRUE(server_->Restart());
      server_->WaitReady();
      return Esc;
    }
    return prompts.back().starts_with("Revise") ? std::nullopt : std::optional<Key>(Esc);
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Out Of Labels: Insert New Labels/Press [Esc]");
  WaitIdle();
  EXPECT_EQ(PagesOf(PrintedNow()), std::vector<int>{2});
}

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

// A test label from Align Label is one page on a roll printer, and one sheet
// whose every place holds it on a sheet printer.
TEST_F(PageQueueTest, TestLabelIsOnePageOrOneFullSheet) {
  if (!server_->ok()) return;
  for (auto [target, places] :
       std::vector<std::pair<const char*, int>>{{"cups:Pages", 1}, {"cups:Pages sheet=5160", 30}}) {
    const std::size_t before = server_->Printed().size();
    Scenario s;
    LeadTo(s, target);
    s.Keys({Esc, Enter, Esc, Enter, Enter});
    EXPECT_EQ(s.Run(), -1);
    WaitIdle();
    const std::string pdf = server_->Printed().substr(before);
    EXPECT_EQ(PagesOf(pdf), std::vector<int>{1}) << target;
    // The sample's first line once a place.
    TempDir dir("tagger-pages");
    const std::string file = (dir.path() / "doc.pdf").string();
    std::ofstream(file, std::ios::binary) << pdf;
    std::FILE* p = ::popen(("pdftotext '" + file + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p)) text += buf;
    if (p) ::pclose(p);
    int found = 0;
    for (std::size_t at = text.find("Cedar Hollow"); at != std::string::npos;
         at = text.find("Cedar Hollow", at + 1))
      ++found;
    EXPECT_EQ(found, places) << target;
  }
}

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

// A drawing that fails (tagger-proof ends with an error) prints nothing: the
// printer's fault box, the way out, no job and no page.
TEST_F(PageQueueTest, FailingDrawingPrintsNothing) {
  if (!server_->ok()) return;
  TempDir dir("tagger-proof-fails");
  const std::string fails = (dir.path() / "tagger-proof").string();
  std::ofstream(fails) << "#!/bin/sh\ncat >/dev/null\nexit 3\n";
  std::filesystem::permissions(fails, std::filesystem::perms::owner_all);
  LookForProofAt(fails);
  Scenario s;
  LeadTo(s, "cups:Pages");
  PrintPersonal(s, '2');
  std::vector<std::string> prompts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.back().starts_with("Revise") || prompts.size() > 10) return std::nullopt;
    return Esc;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.front(), "Device Fault:Put Printer On-Line/Press [Esc]");
  EXPECT_EQ(prompts.back().substr(0, 18), "Revise This Entry?");
  WaitIdle();
  EXPECT_EQ(PrintedNow(), "");
  EXPECT_EQ(JobsNow(), 0);
}

// --help says what each queue gets, and which package a page port needs when
// tagger-proof is not there.
TEST(PageHelp, SaysWhatEachQueueGets) {
  const PortMap map = ParsePortMap(
      "LPT1 = cups:Office sheet=5160\nLPT2 = cups:Raw raw\nCOM1 = cups:Roll media=letter\n", "/p",
      "");
  ASSERT_EQ(map.error, "");
  auto help = [&map] {
    std::FILE* out = std::tmpfile();
    const char* const args[] = {"tagger", "--help"};
    EXPECT_EQ(AnswerCommandLine(args, out, stderr, map), 0);
    std::rewind(out);
    std::string text;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    return text;
  };
  LookForProofAt(TAGGER_PROOF);
  EXPECT_NE(help().find("The queues get:\n"
                        "  LPT1  sheet avery-5160\n"
                        "  LPT2  raw\n"
                        "  COM1  pages on letter\n"),
            std::string::npos)
      << help();
  LookForProofAt("/nonexistent/tagger-proof");
  EXPECT_NE(help().find("  LPT1  sheet avery-5160; needs tagger-proof: apt install "
                        "pinewood-tagger-proof\n"
                        "  LPT2  raw\n"),
            std::string::npos)
      << help();
  LookForProofAt(TAGGER_PROOF);
}

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

struct MidRunCase {
  const char* name;
  const char* fault;  // "stop", "kill", "freeze"
  const char* box;    // a part of what shows
};

void PrintTo(const MidRunCase& c, std::ostream* os) { *os << c.name; }

class PagesMidRun : public ::testing::TestWithParam<MidRunCase> {};

// A fault in the middle of a Print File run to a page queue ends with a box
// and Esc back in the main menu; what the printer got is one whole document
// of whole pages, never a page twice: all of the run when the job was only
// held up, none of it when the job was lost.
TEST_P(PagesMidRun, EndsWithABoxAndAWayOutAndWholePages) {
  CupsServer server;
  if (!server.Usable()) return;
  AddPagesQueue(server);
  LookForProofAt(TAGGER_PROOF);
  const std::string fault = GetParam().fault;
  constexpr int kLabels = 3000;
  Scenario s;
  s.ports().devices[Port::kLpt1] = {"cups:Pages"};
  s.ports().label_pages = ProgramPorts({}).label_pages;
  s.ports().stall_timeout = Millis(2000);
  std::string bytes;
  for (int i = 0; i < kLabels; ++i)
    bytes += RecordLine({"label " + std::to_string(i), "", "", "", ""},
                        KindOfName("FREESTYL.DB").field_count);
  s.WriteFile("FREESTYL.DB", bytes);
  s.StartUp().Keys({'p', Enter, 'f', Enter});
  ExpectFaultMidRunBoxAndWayOut(
      s,
      [&] {
        if (fault == "stop") server.Admin("cupsdisable Pages");
        if (fault == "kill") server.Kill();
        if (fault == "freeze") server.Freeze();
      },
      GetParam().box);
  if (fault == "freeze") server.Thaw();
  if (fault == "stop") server.Admin("cupsenable Pages");
  if (fault == "kill") return;  // nothing to ask any more
  for (int i = 0; i < 500; ++i) {
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, "Pages", 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, list);
    if (n <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::vector<int> pages = PagesOf(server.Printed());
  if (fault == "stop")
    EXPECT_EQ(pages, std::vector<int>{kLabels});
  else
    EXPECT_TRUE(pages.empty() || pages == std::vector<int>{kLabels}) << pages.size();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PagesMidRun,
    ::testing::Values(MidRunCase{"StoppedQueue", "stop", "│ Put Printer On-Line/Esc  │"},
                      MidRunCase{"SchedulerKilled", "kill", "Device Out"},
                      MidRunCase{"SchedulerStopsAnswering", "freeze", "Device Out"}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

// Reading the ports file asks the scheduler about a queue whose words name a
// media: one the queue does not list refuses the file with what it offers.
TEST_F(PageQueueTest, PortsFileMediaIsCheckedWithTheScheduler) {
  if (!server_->ok()) return;
  TempDir dir("tagger-ports");
  const std::string file = (dir.path() / "ports").string();
  auto load = [&file](const std::string& text) {
    std::ofstream(file) << text;
    return LoadPortMap([&file](const char* name) -> const char* {
      return std::string_view(name) == "TAGGER_PORTS" ? file.c_str() : nullptr;
    });
  };
  EXPECT_EQ(load("LPT1 = cups:Pages media=41.63x88.9mm\n").error, "");
  EXPECT_EQ(load("# roll\nLPT1 = cups:Pages media=letter\n").error,
            file +
                ":2: the queue Pages has no media 'letter'; it offers 27.87x88.9mm, "
                "41.63x88.9mm, 58.91x101.6mm, 1x1in");
  // A queue the scheduler does not have is left to its first open.
  EXPECT_EQ(load("LPT1 = cups:NoSuchQueue media=letter\n").error, "");
}

}  // namespace
}  // namespace tagger::testing

namespace tagger::testing {
namespace {

// A Print File run's job lost with the scheduler part way: none of its pages
// was in a job the scheduler took, so Prn shows 0, and no "Out Of Step".
TEST(PagesMidRunLost, ShowsPrnZeroAndStaysInStep) {
  CupsServer server;
  if (!server.Usable()) return;
  AddPagesQueue(server);
  LookForProofAt(TAGGER_PROOF);
  Scenario s;
  s.ports().devices[Port::kLpt1] = {"cups:Pages"};
  s.ports().label_pages = ProgramPorts({}).label_pages;
  std::string bytes;
  for (int i = 0; i < 8000; ++i)
    bytes += RecordLine({"label " + std::to_string(i), "", "", "", ""},
                        KindOfName("FREESTYL.DB").field_count);
  s.WriteFile("FREESTYL.DB", bytes);
  s.StartUp().Keys({'p', Enter, 'f', Enter});
  ExpectRunLostWholeInStep(s, server, 5000);
}

}  // namespace
}  // namespace tagger::testing
