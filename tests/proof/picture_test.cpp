// SPDX-License-Identifier: MIT
// The pictures tagger-proof draws, measured on their pixels: print widths,
// label pitch and page count, and a captured printer stream against the
// record file it was printed from.
#include <gtest/gtest.h>

#include <cmath>

#include "labels/record.hpp"
#include "proof/proof_document.hpp"
#include "proof/proof_run.hpp"
#include "support/case_name.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"

namespace tagger::proof::testing {
namespace {

// The left and right ink columns of each band of rows that holds ink, top down.
struct Band {
  int top, bottom, left, right;
  int Width() const { return right - left + 1; }
};
std::vector<Band> InkBands(const Picture& p) {
  std::vector<Band> bands;
  bool in_band = false;
  for (int y = 0; y < p.height; ++y) {
    int left = p.width, right = -1;
    for (int x = 0; x < p.width; ++x)
      if (Ink(p.At(x, y))) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) {
      in_band = false;
      continue;
    }
    if (!in_band) bands.push_back({y, y, left, right});
    Band& b = bands.back();
    b.bottom = y;
    b.left = std::min(b.left, left);
    b.right = std::max(b.right, right);
    in_band = true;
  }
  return bands;
}

TEST(Picture, WideInkTwiceAsWideCondensedTenSeventeenthsOne) {
  TempDir dir;
  // The same text in normal, double width and condensed print; capitals, so the
  // lines' ink does not touch.
  dir.Write("styles.prn",
            "NORMAL TEXT\r\n\x1b\x0eNORMAL TEXT\r\n\x1b\x0fNORMAL TEXT\x1b\x12\r\n"
            "\x1b\x0e\x1b\x0fNORMAL TEXT\x1b\x12\r\n");
  ASSERT_EQ(RunProof(dir, {"-o", "styles.png", "styles.prn"}).status, 0);
  const std::vector<Band> b = InkBands(ReadPng(dir / "styles.png"));
  ASSERT_EQ(b.size(), 4u);
  const double normal = b[0].Width();
  // At 150 dots an inch the text is 150 pixels wide; a pixel either way is rounding.
  EXPECT_NEAR(normal, 1.1 * kPngDpi - 0.1 * kPngDpi, 0.1 * kPngDpi);
  EXPECT_NEAR(b[1].Width(), 2 * normal, 2);
  EXPECT_NEAR(b[2].Width(), normal * 10 / 17.1, 2);
  EXPECT_NEAR(b[3].Width(), 2 * normal * 10 / 17.1, 2);
  // Every mode starts at the same column.
  for (const Band& band : b) EXPECT_NEAR(band.left, b[0].left, 2);
}

// Rows of a grey page where a label's top or bottom edge runs: over half its width.
std::vector<int> EdgeRows(const Picture& p) {
  std::vector<int> rows;
  for (int y = 0; y < p.height; ++y) {
    int dark = 0;
    for (int x = 0; x < p.width; ++x) dark += (p.At(x, y) & 0xff) < 230;
    if (dark > p.width / 4 && (rows.empty() || rows.back() != y - 1)) rows.push_back(y);
  }
  return rows;
}

struct PageCase {
  const char* size;
  const char* paper;
  int records;
  int pages;
  double pitch, height;  // inches
  int on_first_page;
};

void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.size << " inch on " << c.paper << ", " << c.records << " records";
}

class Pages : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pages, CountAndPitch) {
  const PageCase& c = GetParam();
  TempDir dir;
  std::string records;
  for (int i = 0; i < c.records; ++i)
    records += RecordLine({"Pat Example", "1 Imaginary Lane", "", "Nowhere", "ZZ", "00000"}, 6);
  dir.Write("PERSONAL.DB", records);
  ASSERT_EQ(
      RunProof(dir, {"--size", c.size, "--paper", c.paper, "-o", "p.pdf", "PERSONAL.DB"}).status,
      0);
  EXPECT_EQ(PdfPages(dir / "p.pdf"), c.pages);
  constexpr int kDpi = 100;
  const std::vector<int> edges = EdgeRows(RenderPdfPage(dir / "p.pdf", 1, kDpi));
  ASSERT_EQ(edges.size(), 2u * c.on_first_page);
  for (std::size_t i = 0; i < static_cast<std::size_t>(c.on_first_page); ++i) {
    EXPECT_NEAR(edges[2 * i] - edges[0], static_cast<double>(i) * c.pitch * kDpi, 1.5)
        << "label " << i;
    EXPECT_NEAR(edges[2 * i + 1] - edges[2 * i], c.height * kDpi, 1.5) << "label " << i;
  }
}

// Labels a page: as many whole labels as fit between half-inch margins.
INSTANTIATE_TEST_SUITE_P(SizesAndPapers, Pages,
                         ::testing::Values(PageCase{"1", "a4", 23, 3, 1, 15.0 / 16, 10},
                                           PageCase{"1-1/2", "a4", 23, 4, 1.5, 1 + 7.0 / 16, 7},
                                           PageCase{"1-1/2", "letter", 6, 1, 1.5, 1 + 7.0 / 16, 6},
                                           PageCase{"1-1/2", "letter", 7, 2, 1.5, 1 + 7.0 / 16, 6},
                                           PageCase{"2-3/4", "letter", 4, 2, 3, 2.75, 3},
                                           PageCase{"1", "letter", 2, 1, 1, 15.0 / 16, 2}),
                         [](const auto& info) {
                           // "1-1/2" on "a4" with 23 records: Size1_1_2_a4_23
                           return tagger::testing::CaseNameOf(
                               std::string("Size") + info.param.size + "_" + info.param.paper +
                               "_" + std::to_string(info.param.records));
                         });

TEST(Pages, EmptyFileIsOneEmptyPage) {
  TempDir dir;
  dir.Write("VIDEO.TMP", "");
  ASSERT_EQ(RunProof(dir, {"-o", "v.pdf", "VIDEO.TMP"}).status, 0);
  EXPECT_EQ(PdfPages(dir / "v.pdf"), 1);
  EXPECT_TRUE(EdgeRows(RenderPdfPage(dir / "v.pdf", 1, 50)).empty());
}

struct KindCase {
  const char* file;
  Key letter;  // its entry in the Print File menu
  std::vector<Fields> records;
};

// clang-format off
const KindCase kKinds[] = {
    {"BUSINESS.DB", 'b', {{"Nowhere Labelworks", "Pat Example", "1 Imaginary Lane", "Suite 0",
                           "Nowhere", "ZZ", "00000"},
                          {"Bare Example Co", "", "", "", "Fictionville", "QQ", "99999"}}},
    {"PERSONAL.DB", 'p', {{"Lee Sample", "", "Flat 0", "Nowhere", "ZZ", "00000"}}},
    {"FREESTYL.DB", 'f', {{"Line one", "", "  indented", "", "\xc4\xc4 last \xc4\xc4"}}},
    {"SOFTWARE.DB", 's', {{"Nowhere Writer", "1.0", "A123", "Program Disk", "1", "2",
                           "Fictional Software Co."},
                          {"Tool", "", "", "Utilities", "", "", "Maker"}}},
    {"VIDEO.DB", 'v', {{"Imaginary Film", "Part Two", "95 min", "G", "Sample copy"},
                       {"Home Movies", "", "", "", ""}}},
};
// clang-format on

struct SizeKeys {
  const char* arg;
  std::vector<Key> keys;  // the answer to the start-up size question
};
const SizeKeys kSizes[] = {
    {"1", {key::kEsc}}, {"1-1/2", {'b', key::kEnter}}, {"2-3/4", {'c', key::kEnter}}};

// The printer stream Print File sends for a record file, captured from the program.
std::string PrintFileStream(const KindCase& k, const SizeKeys& size) {
  tagger::testing::Scenario s;
  std::string bytes;
  for (const Fields& f : k.records)
    bytes += RecordLine(f, tagger::testing::KindOfName(k.file).field_count);
  s.WriteFile(k.file, bytes);
  s.Keys({key::kEsc, key::kEnter});
  for (Key key : size.keys) s.Keys({key});
  s.Keys({'p', key::kEnter, k.letter, key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  return s.Printed();
}

class StreamAndRecords : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(StreamAndRecords, SamePicture) {
  const KindCase& k = kKinds[std::get<0>(GetParam())];
  const SizeKeys& size = kSizes[std::get<1>(GetParam())];
  TempDir dir;
  std::string bytes;
  for (const Fields& f : k.records)
    bytes += RecordLine(f, tagger::testing::KindOfName(k.file).field_count);
  dir.Write(k.file, bytes);
  const std::string stream = PrintFileStream(k, size);
  ASSERT_FALSE(stream.empty());
  dir.Write("captured.prn", stream);
  ASSERT_EQ(RunProof(dir, {"--size", size.arg, "-o", "records.png", k.file}).status, 0);
  ASSERT_EQ(RunProof(dir, {"--size", size.arg, "-o", "stream.png", "-"}, "captured.prn").status, 0);
  const Picture a = ReadPng(dir / "records.png"), b = ReadPng(dir / "stream.png");
  ASSERT_GT(a.width, 0);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_TRUE(a.pixels == b.pixels);
  EXPECT_FALSE(InkBands(a).empty());
}

INSTANTIATE_TEST_SUITE_P(KindsAndSizes, StreamAndRecords,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 3)));

}  // namespace
}  // namespace tagger::proof::testing
