// SPDX-License-Identifier: MIT
// The real drivers of the label printers users have, in a private scheduler
// with the machine's filters, their printer the test backend: what a PDF of
// pages becomes on the way to the printer, decoded and held against the same
// PDF drawn by poppler at the printer's resolution.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pages/page_checks.hpp"
#include "pages/simple_pdf.hpp"

namespace tagger::testing {
namespace {

// Three bars along a 30252 Address label (1.1 x 3.5 in, fed short edge
// first), as three lines of a label read along it, and a short mark at one end
// so a label turned end over end would not match.
PdfPage AddressLabel() {
  PdfPage p{79, 252, {}, {}};
  for (int line = 0; line < 3; ++line) p.boxes.push_back({20.0 + 14 * line, 30, 6, 190});
  p.boxes.push_back({60, 30, 8, 20});
  return p;
}

TEST(LabelWriterDriver, EachPageIsALabelWhoseDotsAreThePagesDrawingAt300Dpi) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Dymo", kLabelWriter450)) return;
  TempDir dir("tagger-dymo");
  dir.Write("two.pdf", SimplePdf({AddressLabel(), AddressLabel()}));
  ASSERT_TRUE(server.Lp("Dymo", "-o media=w79h252 " + (dir / "two.pdf").string()));
  const Decoded d = DecodeLabelWriter(OneJob(server, "Dymo"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 2u);
  const Bitmap drawn = RenderPdfPage(dir / "two.pdf", 1, 300).Cropped();
  ASSERT_GT(drawn.InkCount(), 0);
  for (const Bitmap& page : d.pages) {
    const Bitmap printed = page.Cropped();
    // The ink runs along the label: taller than wide, as fed.
    EXPECT_GT(printed.height, 3 * printed.width);
    EXPECT_NEAR(printed.width, drawn.width, 2);
    EXPECT_NEAR(printed.height, drawn.height, 2);
    EXPECT_LT(Mismatch(printed, drawn, 1), 0.02) << printed.Picture();
  }
}

TEST(ZebraZplDriver, APdfOfTwentyPagesIsOneJobOfTwentyLabels) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Zebra", kZebraZpl)) return;
  TempDir dir("tagger-zebra");
  std::vector<PdfPage> pages;
  for (int n = 0; n < 20; ++n)  // a 3.5 x 2.75 in label on the 4 x 3 in media
    pages.push_back({288, 216, {{18, 18 + 6.0 * n, 200, 10}}, {}});
  dir.Write("twenty.pdf", SimplePdf(pages));
  ASSERT_TRUE(server.Lp("Zebra", "-o media=w288h216 " + (dir / "twenty.pdf").string()));
  const Decoded d = DecodeZpl(OneJob(server, "Zebra"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 20u);
  // Each label has its own bar, lower by 6 points (about 17 dots at 203 dpi)
  // than the one before.
  int last = -1;
  for (const Bitmap& label : d.pages) {
    int top = -1;
    for (int y = 0; y < label.height && top < 0; ++y)
      for (int x = 0; x < label.width && top < 0; ++x)
        if (label.Ink(x, y)) top = y;
    ASSERT_GE(top, 0);
    if (last >= 0) {
      EXPECT_NEAR(last - top, 17, 2);
    }
    last = top;
  }
}

TEST(BrotherQlDriver, AOnePagePdfPrintsAsOnePage) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "QL", kBrotherQl800)) return;
  TempDir dir("tagger-ql");
  dir.Write("one.pdf", SimplePdf({{82, 255, {{20, 20, 40, 200}}, {}}}));
  ASSERT_TRUE(server.Lp("QL", "-o media=29x90mm " + (dir / "one.pdf").string()));
  const Decoded d = DecodeBrotherQl(OneJob(server, "QL"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.pages.size(), 1u);
  // 40 x 200 points at 300 dots an inch, whichever way the driver mirrors it.
  const Bitmap bar = d.pages[0].Cropped();
  EXPECT_NEAR(bar.width, 40 * 300 / 72, 3);
  EXPECT_NEAR(bar.height, 200 * 300 / 72, 3);
}

TEST(GenericPdfDriver, PagesAndWordsReachThePrinterWhereThePdfHasThem) {
  CupsServer server("Labels", CupsServer::Filters::kSystem);
  if (!Queue(server, "Office", kGenericPdf)) return;
  TempDir dir("tagger-office");
  std::vector<PdfPage> pages(2, PdfPage{612, 792, {}, {}});
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 3; ++col)
      pages[0].texts.push_back({14 + 198.0 * col, 756 - 72.0 * row, 10, "R" + std::to_string(row)});
  pages[1].texts.push_back({14, 756, 10, "LAST"});
  dir.Write("sheets.pdf", SimplePdf(pages));
  ASSERT_TRUE(server.Lp("Office", "-o media=Letter " + (dir / "sheets.pdf").string()));
  const PdfPages sent = ReadPdf(SimplePdf(pages), dir.path());
  const PdfPages printed = ReadPdf(OneJob(server, "Office"), dir.path());
  ASSERT_EQ(printed.error, "");
  EXPECT_EQ(printed.count, 2);
  ASSERT_EQ(printed.words.size(), sent.words.size());
  for (std::size_t w = 0; w < sent.words.size(); ++w) {
    EXPECT_EQ(printed.words[w].page, sent.words[w].page);
    EXPECT_NEAR(printed.words[w].x0, sent.words[w].x0, 72.0 / 32) << sent.words[w].text;
    EXPECT_NEAR(printed.words[w].y0, sent.words[w].y0, 72.0 / 32) << sent.words[w].text;
  }
}

}  // namespace
}  // namespace tagger::testing
