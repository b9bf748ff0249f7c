// SPDX-License-Identifier: MIT
// tagger-proof's pages through the real drivers: the labels it draws from a
// record file, sent with the scheduler's own lp, as each printer gets them:
// a LabelWriter's labels dot for dot, a Zebra's count, sheets of labels on an
// office printer at the template's places.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "labels/record.hpp"
#include "support/cups_server.hpp"
#include "support/driver_decoders.hpp"
#include "support/label_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kDriverBound = 90s;
constexpr const char* kLabelWriter450 = "dymo:0/cups/model/lw450.ppd";
constexpr const char* kZebraZpl = "drv:///sample.drv/zebra.ppd";
constexpr const char* kGenericPdf = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr double kInch = 72, kSlack = kInch / 32;

// tagger-proof, or another build's (TAGGER_TEST_PROOF) to try its drawing.
std::string Proof() {
  const char* other = std::getenv("TAGGER_TEST_PROOF");
  return other && *other ? other : TAGGER_PROOF;
}

// Whether this tagger-proof draws pages for driver queues (--page, --sheet).
bool DrawsPages() {
  const std::string line = "'" + Proof() + "' --help 2>&1 | grep -q -- --sheet";
  return std::system(line.c_str()) == 0;
}

// tagger-proof run in `dir` with `args`; true when it succeeded.
bool RunProof(const TempDir& dir, const std::string& args) {
  const std::string line =
      "cd '" + dir.path().string() + "' && '" + Proof() + "' " + args + " >proof.log 2>&1";
  return std::system(line.c_str()) == 0;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Personal records named R01, R02 ... with the same street and town.
void PersonalRecords(const TempDir& dir, int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    const std::string name = (n < 10 ? "R0" : "R") + std::to_string(n);
    bytes += RecordLine({name, "2 Elm Rd", "", "Salem", "OR", "97301", ""},
                        KindOfName("PERSONAL.DB").field_count);
  }
  dir.Write("PERSONAL.DB", bytes);
}

bool Queue(CupsServer& server, const std::string& name, const std::string& model) {
  if (!server.Usable()) return false;
  const std::string why = server.AddQueue(name, model);
  EXPECT_EQ(why, "");
  return why.empty();
}

std::string OneJob(const CupsServer& server, const std::string& queue) {
  EXPECT_TRUE(server.WaitCaptured(queue, 1, kDriverBound)) << server.Log();
  const std::vector<std::string> jobs = server.Captured(queue);
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.empty() ? "" : jobs.front();
}

// The bands of ink side by side across the bitmap (columns with ink, gaps of
// fewer than `gap` blank columns joined): a label's lines when they run down it.
struct Band {
  int from, to, top, bottom;
};
std::vector<Band> BandsAcross(const Bitmap& b, int gap) {
  std::vector<Band> bands;
  int blank = gap;
  for (int x = 0; x < b.width; ++x) {
    int top = b.height, bottom = -1;
    for (int y = 0; y < b.height; ++y)
      if (b.Ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    if (bottom < 0) {
      ++blank;
      continue;
    }
    if (blank >= gap || bands.empty()) {
      bands.push_back({x, x, top, bottom});
    } else {
      Band& last = bands.back();
      last.to = x, last.top = std::min(last.top, top), last.bottom = std::max(last.bottom, bottom);
    }
    blank = 0;
  }
  return bands;
}

TEST(ProofOnLabelWriter, APersonalLabelAt1InchTwiceIsTwo30252LabelsOfThreeLinesAlongThem) {
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Dymo", kLabelWriter450)) return;
  TempDir dir("tagger-proof-dymo");
  const std::string label = RecordLine({"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301", ""},
                                       KindOfName("PERSONAL.DB").field_count);
  dir.Write("PERSONAL.DB", label + label);
  // The 30252 Address label as the driver's PPD gives it: 79 x 252 points,
  // printable from 4.32 4.32 to 76.08 235.44.
  ASSERT_TRUE(
      RunProof(dir, "--size 1 --page 79,252,4.32,4.32,2.92,16.56 -o labels.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Dymo", "-o media=w79h252 " + (dir / "labels.pdf").string()));
  const Decoded d = DecodeLabelWriter(OneJob(server, "Dymo"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("label " + std::to_string(p + 1));
    const Bitmap printed = d.pages[static_cast<std::size_t>(p)].Cropped();
    const Bitmap drawn = RenderPdfPage(dir / "labels.pdf", p + 1, 300).Cropped();
    EXPECT_LT(Mismatch(printed, drawn, 1), 0.03) << printed.Picture();
    // Three lines of ink (name, street, town), each running down the label
    // as it is fed: far longer than wide.
    const std::vector<Band> lines = BandsAcross(printed, 8);
    ASSERT_EQ(lines.size(), 3u) << printed.Picture();
    for (const Band& line : lines)
      EXPECT_GT(line.bottom - line.top, 3 * (line.to - line.from)) << printed.Picture();
  }
}

TEST(ProofOnZebra, TwentyRecordsAt2And3QuarterInchAreOneJobOfTwentyLabels) {
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Zebra", kZebraZpl)) return;
  TempDir dir("tagger-proof-zebra");
  PersonalRecords(dir, 20);
  ASSERT_TRUE(RunProof(dir, "--size 2-3/4 --page 288,216 -o labels.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Zebra", "-o media=w288h216 " + (dir / "labels.pdf").string()));
  const Decoded d = DecodeZpl(OneJob(server, "Zebra"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 20u);
  for (const Bitmap& label : d.pages) EXPECT_GT(label.InkCount(), 100);
}

// Avery 5160 on US Letter: 3 x 10 labels of 2 5/8 x 1 in, the first at 3/16 in
// from the left and 1/2 in from the top, 2 3/4 in apart across, 1 in down.
struct Cell {
  double left, top;
};
Cell Avery5160(int n) {
  return {kInch * (3.0 / 16 + 2.75 * (n % 3)), kInch * (0.5 + (n / 3) % 10)};
}

TEST(ProofOnOfficePrinter, ThirtyFiveRecordsOnAvery5160AreTwoSheetsWithTheLabelsInTheirPlaces) {
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  TempDir dir("tagger-proof-sheet");
  PersonalRecords(dir, 35);
  ASSERT_TRUE(RunProof(dir, "--sheet avery-5160 -o sheets.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Office", "-o media=Letter " + (dir / "sheets.pdf").string()));
  const PdfPages printed = ReadPdf(OneJob(server, "Office"), dir.path());
  ASSERT_EQ(printed.error, "");
  ASSERT_EQ(printed.count, 2);
  EXPECT_NEAR(printed.sizes[0].first, 8.5 * kInch, 1);
  EXPECT_NEAR(printed.sizes[0].second, 11 * kInch, 1);
  // Each record's name on its sheet, inside its label, at the same place in
  // every label (that of the first): the label's grid is the template's.
  std::vector<int> per_page(3, 0);
  double inset_x = 0, inset_y = 0;
  for (int n = 0; n < 35; ++n) {
    const std::string name = (n + 1 < 10 ? "R0" : "R") + std::to_string(n + 1);
    SCOPED_TRACE(name);
    auto word = std::find_if(printed.words.begin(), printed.words.end(),
                             [&](const PdfWord& w) { return w.text == name; });
    ASSERT_NE(word, printed.words.end());
    EXPECT_EQ(word->page, n < 30 ? 1 : 2);
    ++per_page[static_cast<std::size_t>(word->page)];
    const Cell cell = Avery5160(n % 30);
    EXPECT_GT(word->x0, cell.left - kSlack);
    EXPECT_LT(word->x1, cell.left + 2.625 * kInch + kSlack);
    EXPECT_GT(word->y0, cell.top - kSlack);
    EXPECT_LT(word->y1, cell.top + kInch + kSlack);
    if (n == 0) inset_x = word->x0 - cell.left, inset_y = word->y0 - cell.top;
    EXPECT_NEAR(word->x0 - cell.left, inset_x, kSlack);
    EXPECT_NEAR(word->y0 - cell.top, inset_y, kSlack);
  }
  EXPECT_EQ(per_page[1], 30);
  EXPECT_EQ(per_page[2], 5);
}

TEST(ProofOnOfficePrinter, TheProofsPagesReachThePrinterWithTheirWordsInPlace) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  TempDir dir("tagger-proof-a4");
  PersonalRecords(dir, 12);
  ASSERT_TRUE(RunProof(dir, "--paper a4 -o proof.pdf PERSONAL.DB")) << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Office", "-o media=A4 " + (dir / "proof.pdf").string()));
  const PdfPages sent = ReadPdf(ReadAll(dir / "proof.pdf"), dir.path());
  const PdfPages printed = ReadPdf(OneJob(server, "Office"), dir.path());
  ASSERT_EQ(printed.error, "");
  EXPECT_GT(sent.count, 0);
  EXPECT_EQ(printed.count, sent.count);
  ASSERT_EQ(printed.words.size(), sent.words.size());
  for (std::size_t w = 0; w < sent.words.size(); ++w) {
    EXPECT_EQ(printed.words[w].text, sent.words[w].text);
    EXPECT_NEAR(printed.words[w].x0, sent.words[w].x0, kSlack);
    EXPECT_NEAR(printed.words[w].y0, sent.words[w].y0, kSlack);
  }
}

}  // namespace
}  // namespace tagger::testing
