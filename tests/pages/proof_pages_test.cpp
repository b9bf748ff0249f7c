// SPDX-License-Identifier: MIT
// tagger-proof's pages through the real drivers: the labels it draws from a
// record file, sent with the scheduler's own lp, as each printer gets them:
// a LabelWriter's labels dot for dot, a Zebra's count, sheets of labels on an
// office printer at the template's places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pages/page_checks.hpp"

namespace tagger::testing {
namespace {

// tagger-proof, or another build's (TAGGER_TEST_PROOF) to try its drawing.
std::string Proof() {
  // An empty TAGGER_TEST_PROOF counts as unset, so the built-in path is used then too.
  const char* other = std::getenv("TAGGER_TEST_PROOF");
  return other && *other ? other : TAGGER_PROOF;
}

// Whether this tagger-proof draws pages for driver queues (--page, --sheet).
bool DrawsPages() {
  // The pipeline's status is grep's, so the exit code of --help itself does not matter, and 2>&1
  // finds the option whichever stream the help goes to. The bare -- keeps grep from taking --sheet
  // as an option of its own.
  const std::string line = "'" + Proof() + "' --help 2>&1 | grep -q -- --sheet";
  return std::system(line.c_str()) == 0;
}

// tagger-proof run in `dir` with `args`; true when it succeeded.
bool RunProof(const TempDir& dir, const std::string& args) {
  // The cd lets the tests name PERSONAL.DB and the PDFs without a path, and puts proof.log where
  // the failure messages read it. `args` goes in unquoted, so the shell splits it into words.
  const std::string line =
      "cd '" + dir.path().string() + "' && '" + Proof() + "' " + args + " >proof.log 2>&1";
  // Zero needs both the cd and the program to succeed, as && joins them.
  return std::system(line.c_str()) == 0;
}

TEST(ProofOnLabelWriter, APersonalLabelAt1InchTwiceIsTwo30252LabelsOfThreeLinesAlongThem) {
  // The skip leaves the test body here, before a scheduler is started.
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Dymo", kLabelWriter450)) return;
  TempDir dir("tagger-proof-dymo");
  const std::string label = RecordLine(kJoSmith, KindOfName("PERSONAL.DB").field_count);
  // The same record twice, so two labels are due and each is checked against its own page of the
  // PDF.
  dir.Write("PERSONAL.DB", label + label);
  ASSERT_TRUE(RunProof(
      dir, std::string("--size 1 --page ") + kAddressLabelPage + " -o labels.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Dymo", "-o media=w79h252 " + (dir / "labels.pdf").string()));
  const Decoded d = DecodeLabelWriter(OneJob(server, "Dymo"));
  EXPECT_EQ(d.error, "");
  // Fatal, because the loop below indexes both pages.
  ASSERT_EQ(d.pages.size(), 2u);
  // Decoded pages count from 0 and the PDF's from 1, hence p beside p + 1.
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("label " + std::to_string(p + 1));
    ExpectLabelDrawn(d.pages[static_cast<std::size_t>(p)],
                     RenderPdfPage(dir / "labels.pdf", p + 1, 300));
  }
}

TEST(ProofOnZebra, TwentyRecordsAt2And3QuarterInchAreOneJobOfTwentyLabels) {
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Zebra", kZebraZpl)) return;
  TempDir dir("tagger-proof-zebra");
  dir.Write("PERSONAL.DB", PersonalRecords(20));
  // The page is 288 by 216 points, 4 by 3 inches, and matches the media w288h216 asked of lp
  // below. A 2-3/4 inch label is 198 points, which fits within the 216.
  ASSERT_TRUE(RunProof(dir, "--size 2-3/4 --page 288,216 -o labels.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Zebra", "-o media=w288h216 " + (dir / "labels.pdf").string()));
  const Decoded d = DecodeZpl(OneJob(server, "Zebra"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 20u);
  // The count alone would also pass if one label came out twenty times.
  ExpectDifferentLabels(d.pages);
}

TEST(ProofOnOfficePrinter, ThirtyFiveRecordsOnAvery5160AreTwoSheetsWithTheLabelsInTheirPlaces) {
  if (!DrawsPages()) GTEST_SKIP() << Proof() << " draws no pages for driver queues";
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  TempDir dir("tagger-proof-sheet");
  dir.Write("PERSONAL.DB", PersonalRecords(35));
  // A 5160 sheet holds 30 labels, so 35 records fill one sheet and put 5 on a second.
  ASSERT_TRUE(RunProof(dir, "--sheet avery-5160 -o sheets.pdf PERSONAL.DB"))
      << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Office", "-o media=Letter " + (dir / "sheets.pdf").string()));
  ExpectOnAvery5160(ReadPdf(OneJob(server, "Office"), dir.path()), 35);
}

// There is no DrawsPages() check here, since this run uses neither --page nor --sheet.
TEST(ProofOnOfficePrinter, TheProofsPagesReachThePrinterWithTheirWordsInPlace) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  TempDir dir("tagger-proof-a4");
  dir.Write("PERSONAL.DB", PersonalRecords(12));
  ASSERT_TRUE(RunProof(dir, "--paper a4 -o proof.pdf PERSONAL.DB")) << ReadAll(dir / "proof.log");
  ASSERT_TRUE(server.Lp("Office", "-o media=A4 " + (dir / "proof.pdf").string()));
  // Both PDFs go through the same reader, so its own way of splitting words cannot show up as a
  // difference.
  const PdfPages sent = ReadPdf(ReadAll(dir / "proof.pdf"), dir.path());
  const PdfPages printed = ReadPdf(OneJob(server, "Office"), dir.path());
  ASSERT_EQ(printed.error, "");
  // Without this, two documents with no pages would compare equal and pass.
  EXPECT_GT(sent.count, 0);
  EXPECT_EQ(printed.count, sent.count);
  // Fatal, because the loop indexes the printed words by the sent count. Words are paired by
  // position, so they must also come back in the same order.
  ASSERT_EQ(printed.words.size(), sent.words.size());
  for (std::size_t w = 0; w < sent.words.size(); ++w) {
    EXPECT_EQ(printed.words[w].text, sent.words[w].text);
    EXPECT_NEAR(printed.words[w].x0, sent.words[w].x0, kSlack);
    EXPECT_NEAR(printed.words[w].y0, sent.words[w].y0, kSlack);
  }
}

}  // namespace
}  // namespace tagger::testing
