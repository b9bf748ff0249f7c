// SPDX-License-Identifier: MIT
// The program itself on page queues of the real drivers: a label typed and
// printed, a Print File run and Align Label's test label, each as the printer
// behind the driver gets it, decoded; the LabelWriter's labels held against
// tagger-proof's drawing of the same label at the printer's resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pages/page_checks.hpp"
#include "printer/page_queue.hpp"
#include "printer/port_map.hpp"
#include "shell/command_line.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

constexpr Key Enter = key::kEnter, Esc = key::kEsc;

// tagger-proof run in `dir` with `args`; true when it succeeded.
bool RunProof(const std::filesystem::path& dir, const std::string& args) {
  const std::string line =
      "cd '" + dir.string() + "' && '" TAGGER_PROOF "' " + args + " >proof.log 2>&1";
  return std::system(line.c_str()) == 0;
}

// A port that leads to the queue (pages, as it has a driver), the labels
// drawn by this build's tagger-proof at the program's sizes.
void PortTo(Scenario& s, const std::string& queue, const std::string& words = "") {
  s.ports().devices[Port::kLpt1] = {"cups:" + queue + (words.empty() ? "" : " " + words)};
  s.ports().label_pages = ProgramPorts(PortMap{}).label_pages;
  LookForProofAt(TAGGER_PROOF);
}

TEST(ProgramOnLabelWriter, APersonalLabelAt1InchInTwoCopiesIsTwo30252LabelsAsDrawn) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Dymo", kLabelWriter450)) return;
  Scenario s;
  PortTo(s, "Dymo");
  // The personal form at 1 Inch, filled and printed in 2 copies.
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301"})
    s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter, '2', Enter});
  EXPECT_EQ(s.Run(), -1);
  const Decoded d = DecodeLabelWriter(OneJob(server, "Dymo"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 2u);
  // The driver was given the 30252 label's page size (the filters' options,
  // in the scheduler's log).
  EXPECT_NE(server.Log().find("PageSize=w79h252"), std::string::npos) << server.Log();
  // The program's own drawing of the label: tagger-proof on the same media.
  TempDir dir("tagger-drawn");
  dir.Write("PERSONAL.DB", RecordLine(kJoSmith, KindOfName("PERSONAL.DB").field_count));
  ASSERT_TRUE(RunProof(dir.path(), std::string("--size 1 --page ") + kAddressLabelPage +
                                       " -o drawn.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  const Bitmap drawn = RenderPdfPage(dir / "drawn.pdf", 1, 300);
  for (std::size_t p = 0; p < d.pages.size(); ++p) {
    SCOPED_TRACE("label " + std::to_string(p + 1));
    ExpectLabelDrawn(d.pages[p], drawn);
  }
}

TEST(ProgramOnZebra, APrintFileRunOfTwentyRecordsAt2And3QuarterInchIsOneJobOfTwentyLabels) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Zebra", kZebraZpl)) return;
  Scenario s;
  PortTo(s, "Zebra");
  s.WriteFile("PERSONAL.DB", PersonalRecords(20));
  // Start-up at 2-3/4 Inch; Print File of the personal file.
  s.Keys({Esc, Enter, 'c', Enter, 'p', Enter, 'p', Enter});
  EXPECT_EQ(s.Run(), -1);
  const Decoded d = DecodeZpl(OneJob(server, "Zebra"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 20u);
  ExpectDifferentLabels(d.pages);
}

TEST(ProgramOnBrotherQl, ATestLabelFromAlignLabelPrintsAsOnePage) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "QL", kBrotherQl800)) return;
  Scenario s;
  PortTo(s, "QL");
  // Start-up (the size accepted), Enter on Align Label, Enter prints the test label.
  s.Keys({Esc, Enter, Esc, Enter, Enter});
  EXPECT_EQ(s.Run(), -1);
  const Decoded d = DecodeBrotherQl(OneJob(server, "QL"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_GT(d.pages[0].InkCount(), 100);
}

TEST(ProgramOnOfficePrinter, ThirtyFiveRecordsOnAvery5160AreTwoSheetsWithTheLabelsInTheirPlaces) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  Scenario s;
  PortTo(s, "Office", "sheet=avery-5160");
  s.WriteFile("PERSONAL.DB", PersonalRecords(35));
  s.StartUp().Keys({'p', Enter, 'p', Enter});
  EXPECT_EQ(s.Run(), -1);
  TempDir dir("tagger-sheets");
  ExpectOnAvery5160(ReadPdf(OneJob(server, "Office"), dir.path()), 35);
}

// Align Label on a sheet queue prints one sheet whose every label is the
// test label: its first word in each of the 30 labels, at the same place.
TEST(ProgramOnOfficePrinter, ATestLabelOnAvery5160IsOneSheetOfThirtyTestLabels) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  Scenario s;
  PortTo(s, "Office", "sheet=avery-5160");
  s.Keys({Esc, Enter, Esc, Enter, Enter});
  EXPECT_EQ(s.Run(), -1);
  TempDir dir("tagger-sheet-test");
  const PdfPages printed = ReadPdf(OneJob(server, "Office"), dir.path());
  ASSERT_EQ(printed.error, "");
  EXPECT_EQ(printed.count, 1);
  ASSERT_FALSE(printed.words.empty());
  const PdfWord& first = printed.words.front();
  std::vector<int> labels(30, 0);
  for (const PdfWord& w : printed.words) {
    if (w.text != first.text) continue;
    for (int n = 0; n < 30; ++n) {
      const Cell c = Avery5160(n), c0 = Avery5160(0);
      if (std::abs((w.x0 - c.left) - (first.x0 - c0.left)) < kSlack &&
          std::abs((w.y0 - c.top) - (first.y0 - c0.top)) < kSlack)
        ++labels[static_cast<std::size_t>(n)];
    }
  }
  std::string seen;
  for (const PdfWord& w : printed.words)
    seen += w.text + " " + std::to_string(w.x0) + "," + std::to_string(w.y0) + "\n";
  for (int n = 0; n < 30; ++n)
    EXPECT_EQ(labels[static_cast<std::size_t>(n)], 1) << "label " << n << "\n" << seen;
}

// A page queue's printer at fault shows the message a raw queue's does; Enter
// leaves it standing, Esc once the printer is put right prints the copies,
// once: one job of two labels, none lost or doubled.
struct FaultCase {
  const char* name;
  const char* state;   // reported by the printer while the job waits; "" for none
  bool stopped;        // the queue stopped before the copies print
  const char* prompt;  // the prompt line while the printer is at fault
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PageQueueFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PageQueueFault, ShowsItsMessageAndPrintsTheLabelsOnceItClears) {
  const FaultCase& c = GetParam();
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Dymo", kLabelWriter450)) return;
  if (*c.state) server.SetStateOf("Dymo", c.state);
  if (c.stopped) server.Admin("cupsdisable Dymo");
  Scenario s;
  PortTo(s, "Dymo");
  s.StartUp().Keys({'a', Enter, Enter});
  for (const char* f : {"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301"})
    s.Type(f).Keys({Enter});
  s.Keys({Enter, Enter, '2', Enter});
  std::vector<std::string> prompts;
  std::size_t printed_at_fault = 0;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;  // a look for typed keys
    prompts.push_back(s.Text(12, 31, 44));
    if (prompts.size() == 1) return Enter;
    if (prompts.size() == 2) {
      printed_at_fault = server.Captured("Dymo").size();
      server.ClearStateOf("Dymo");
      server.Admin("cupsenable Dymo");
      server.WaitReadyOf("Dymo");
      return Esc;
    }
    return std::nullopt;  // the end of the script
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], c.prompt);
  EXPECT_EQ(prompts[1], c.prompt);
  EXPECT_EQ(printed_at_fault, 0u);
  EXPECT_EQ(prompts[2].substr(0, 18), "Revise This Entry?");
  const Decoded d = DecodeLabelWriter(OneJob(server, "Dymo"));
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.pages.size(), 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, PageQueueFault, ::testing::Values(
    FaultCase{"MediaEmpty", "media-empty-error", false,
              "Out Of Labels: Insert New Labels/Press [Esc]"},
    FaultCase{"OfflineReport", "offline-report", false,
              "Device Fault:Put Printer On-Line/Press [Esc]"},
    FaultCase{"StoppedQueue", "", true, "Device Fault:Put Printer On-Line/Press [Esc]"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tagger::testing
