// SPDX-License-Identifier: MIT
// The decoders of the label printers' streams, each on a small stream made by
// hand with every command it reads, and on the malformed streams it must
// refuse; the PDF reader on a PDF whose pages and words are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/simple_pdf.hpp"
#include "support/driver_decoders.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

using Rows = std::vector<std::string>;
using namespace std::string_literals;

struct StreamCase {
  const char* name;
  Decoded (*decode)(std::string_view);
  std::string bytes;
  std::vector<Rows> pages;  // each page's rows, '#' for ink
};

std::vector<StreamCase> WellFormed() {
  return {
      // The sync run of ESC, the set-up commands, a feed of two blank rows, a
      // row at a dot tab of one byte, a row in run lengths (3 black, 5 white);
      // ESC G ends the first label, a full row and ESC E the second.
      {"LabelWriter",
       DecodeLabelWriter,
       "\x1b\x1b\x1b\x1b\x1bQ\0\0\x1b\x42\x01\x1b\x44\x01\x1bL\x04\x1a\x1bh\x1b"
       "e\x1b"
       "f\x01\x02\x16\xa0\x17\x82\x04\x1bG\x1b\x42\x00\x16\xff\x1b\x45"s,
       {{"", "", "........#.#.....", "........###....."}, {"########"}}},
      // Nulls, ESC @, raster mode and print information; a PackBits row (one
      // literal byte F0, then 0F twice), a blank row and FF; then the same row
      // uncompressed, and SUB.
      {"Brother QL",
       DecodeBrotherQl,
       "\0\0\0\x1b@\x1bia\x01\x1biz\x46\x0a\x3e\0\x02\0\0\0\0\0M\x02g\0\x04\x00\xf0\xff\x0fZ\x0c"
       "M\x00g\0\x01\x80\x1a"s,
       {{"####........####....####", ""}, {"#......."}}},
      // A stored graphic of four rows (F00F; blank; the row before again; all
      // ink) drawn at 2,1 twice (^PQ), and one given in place (^GFA) with a
      // run count (H: twice).
      {"ZPL",
       DecodeZpl,
       "~DGR:T.GRF,8,2,\nF00F\n,\n:\n!\n^XA^FO2,1^XGR:T.GRF,1,1^FS^PQ2^XZ\n"
       "^XA^FO0,0^GFA,2,2,1,HF\n,^FS^XZ\n^XA^IDR:T.GRF^FS^XZ\n",
       {{"", "..####........####", "", "", "..################"},
        {"", "..####........####", "", "", "..################"},
        {"########", ""}}},
  };
}

TEST(DriverDecoders, ReadEveryCommandOfAWellFormedStream) {
  for (const StreamCase& c : WellFormed()) {
    SCOPED_TRACE(c.name);
    const Decoded d = c.decode(c.bytes);
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.pages.size(), c.pages.size());
    for (std::size_t p = 0; p < c.pages.size(); ++p) {
      const Bitmap want = Bitmap::FromPicture(c.pages[p]);
      EXPECT_EQ(d.pages[p].width, want.width) << "page " << p + 1;
      EXPECT_EQ(d.pages[p].Picture(), want.Picture()) << "page " << p + 1;
    }
  }
}

TEST(DriverDecoders, SayWhereAMalformedStreamStops) {
  struct Bad {
    const char* why;
    Decoded (*decode)(std::string_view);
    std::string bytes;
    const char* error;  // the start of what the decoder says
  };
  const std::vector<Bad> cases{
      {"a command the printer does not have", DecodeLabelWriter, "\x1bZ", "unknown command ESC Z"},
      {"a row shorter than ESC D said", DecodeLabelWriter, "\x1b\x44\x04\x16\xff\xff",
       "row cut short"},
      {"runs longer than the row", DecodeLabelWriter, "\x1b\x44\x01\x17\xff",
       "compressed row of the wrong length"},
      {"rows never fed out: not a label", DecodeLabelWriter, "\x1b\x44\x01\x16\xff",
       "rows after the last form feed"},
      {"an ESC i command unknown", DecodeBrotherQl, "\x1biQ", "unknown command ESC i Q"},
      {"a row longer than the stream", DecodeBrotherQl, "g\0\x05\xff"s, "row cut short"},
      {"rows never printed", DecodeBrotherQl, "Z", "rows after the last print command"},
      {"a graphic never stored", DecodeZpl, "^XA^XGR:NONE.GRF,1,1^FS^XZ", "^XG of a graphic"},
      {"fewer rows than announced", DecodeZpl, "~DGR:T.GRF,4,1,FF\n", "graphic of 1 rows, 4"},
      {"':' before any row", DecodeZpl, "~DGR:T.GRF,2,1,:FF", "':' with no row"},
      {"a format never ended", DecodeZpl, "^XA^FO0,0", "^XA without its ^XZ"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.decode(c.bytes).error.rfind(c.error, 0), 0u) << c.decode(c.bytes).error;
  }
}

TEST(DriverDecoders, MismatchCountsInkOutsideTheSlackBothWays) {
  const Bitmap a = Bitmap::FromPicture({"##..", "##.."});
  const Bitmap moved = Bitmap::FromPicture({".##.", ".##."});
  const Bitmap more = Bitmap::FromPicture({"##..", "##..", "####"});
  EXPECT_EQ(Mismatch(a, a, 0), 0);
  EXPECT_DOUBLE_EQ(Mismatch(a, moved, 0), 4.0 / 8);  // one column each way
  EXPECT_EQ(Mismatch(a, moved, 1), 0);
  EXPECT_DOUBLE_EQ(Mismatch(a, more, 1), 1.0 / 12);  // the one dot two columns off
  EXPECT_EQ(more.Cropped().Picture(), more.Picture());
  EXPECT_EQ(Bitmap::FromPicture({"....", ".#..", "..#."}).Cropped().Picture(), "#.\n.#\n");
  EXPECT_EQ(Bitmap::FromPicture({"#..", "..."}).TurnedClockwise().Picture(), ".#\n..\n..\n");
}

TEST(DriverDecoders, PdfPagesSizesAndWordBoxesFromPoppler) {
  TempDir dir("tagger-pdf");
  // A print stream as a PDF printer's driver sends it: PJL around the PDF.
  const std::string pdf =
      "\x1b%-12345X@PJL JOB\r\n" +
      SimplePdf({{612, 792, {}, {{72, 720, 12, "FIRST"}, {300, 100, 12, "SECOND"}}},
                 {252, 79, {{10, 10, 50, 20}}, {{20, 40, 10, "LAST"}}}}) +
      "\x1b%-12345X@PJL EOJ\r\n";
  const PdfPages p = ReadPdf(pdf, dir.path());
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.count, 2);
  ASSERT_EQ(p.sizes.size(), 2u);
  EXPECT_EQ(p.sizes[1], std::make_pair(252.0, 79.0));
  ASSERT_EQ(p.words.size(), 3u);
  EXPECT_EQ(p.words[0].text, "FIRST");
  EXPECT_EQ(p.words[2].page, 2);
  // The boxes from the top left: x as written, the baseline 792 - 720 down.
  EXPECT_NEAR(p.words[0].x0, 72, 0.5);
  EXPECT_NEAR(p.words[0].y1, 792 - 720 + 3, 3);
  EXPECT_NEAR(p.words[1].x0, 300, 0.5);

  // The box drawn on page 2 at 300 dots an inch: 50 x 20 points.
  dir.Write("two.pdf", pdf.substr(pdf.find("%PDF")));
  const Bitmap page = RenderPdfPage(dir / "two.pdf", 2, 300);
  EXPECT_EQ(page.width, 1050);
  EXPECT_NEAR(page.height, 329, 1);
  EXPECT_TRUE(page.Ink(10 * 300 / 72 + 5, 329 - 15 * 300 / 72));
  EXPECT_EQ(ReadPdf("no PDF here", dir.path()).error, "no PDF in the stream");
}

}  // namespace
}  // namespace tagger::testing
