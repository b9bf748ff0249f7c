// SPDX-License-Identifier: MIT
// tagger-proof's pages for print queues, read back with poppler: one label a
// page of the media (turned when the media runs the other way), labels on a
// sheet in the template's places, drawings too large scaled down whole, and
// every page out as soon as it is whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "printer/sheet_templates.hpp"
#include "proof/proof_run.hpp"
#include "support/case_name.hpp"

namespace tagger::proof::testing {
namespace {

constexpr double kInch = 72;
constexpr double kTolerance = kInch / 32;

// `count` labels of `lines` lines, the first line of label n "LABEL-n" (from 1),
// the second "Second line".
std::string Labels(int count, int lines) {
  std::string out;
  for (int n = 1; n <= count; ++n) {
    out += "LABEL-" + std::to_string(n) + "\r\nSecond line\r\n";
    for (int i = 2; i < lines; ++i) out += "\r\n";
  }
  return out;
}

const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

TEST(QueuePages, OneLabelAPageOfTheMediaSizeEachInputOnLabelsOfItsOwn) {
  TempDir dir;
  dir.Write("a.prn", Labels(3, 18));
  dir.Write("b.prn", "A short label\r\n");  // ends before its 18 lines
  dir.Write("c.prn", Labels(1, 18));
  const Result r = RunProof(
      dir, {"--size", "2-3/4", "--page", "288,432.5", "-o", "out.pdf", "a.prn", "b.prn", "c.prn"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<PageSize> sizes = PdfPageSizes(dir / "out.pdf");
  ASSERT_EQ(sizes.size(), 5u);
  for (const PageSize& s : sizes) {
    EXPECT_DOUBLE_EQ(s.width, 288);
    EXPECT_DOUBLE_EQ(s.height, 432.5);
  }
  // Page 4 is b.prn's label, page 5 c.prn's.
  const std::vector<PdfWord> words = PdfWords(dir / "out.pdf");
  ASSERT_NE(Find(words, "short"), nullptr);
  EXPECT_EQ(Find(words, "short")->page, 4);
  EXPECT_EQ(Find(words, "LABEL-3")->page, 3);
  std::vector<int> label_one_pages;
  for (const PdfWord& w : words)
    if (w.text == "LABEL-1") label_one_pages.push_back(w.page);
  EXPECT_EQ(label_one_pages, (std::vector<int>{1, 5}));
}

// Where the first line starts on the page: column 1 at the printable area's
// left edge, but no nearer the media's edge than column 1 is to the stock's
// (1/8 in), the first line's cell at its top, no nearer than 1/16 in.
struct PlaceCase {
  const char* name;
  const char* page;
  bool turned;
  double start;  // points: where the first line begins along its direction
  double top;    // points: where its cell's top is, across it
};

// clang-format off
const PlaceCase kPlaces[] = {
    // Fed long edge first: the label reads across the media.
    {"Across", "252,79.2", false, 9, 4.5},
    {"AcrossWideMargins", "252,79.2,18,0,0,9", false, 18, 9},
    // A Dymo 30252 (1.1 x 3.5 in), fed short edge first: the label is turned a
    // quarter turn anticlockwise, its lines reading from the media's bottom
    // edge up, its top along the media's left edge.
    {"Turned", "79.2,252", true, 252 - 9, 4.5},
    // Turned, the media's bottom margin is the label's left, its left the label's top.
    {"TurnedWithMargins", "79.2,252,7,13.5,0,0", true, 252 - 13.5, 7},
    {"TurnedNarrowMargins", "79.2,252,2,3,2,3", true, 252 - 9, 4.5},
};
// clang-format on

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MediaPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MediaPlace, FirstLineAtThePrintableAreasCorner) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  dir.Write("l.prn", "First line\r\nNext line\r\n\r\n\r\n\r\n\r\n");
  const Result r = RunProof(dir, {"--page", c.page, "-o", "out.pdf", "l.prn"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<PdfWord> words = PdfWords(dir / "out.pdf");
  const PdfWord* first = Find(words, "First");
  const PdfWord* line = Find(words, "line");  // of the first line
  const PdfWord* next = Find(words, "Next");
  ASSERT_TRUE(first && line && next);
  if (c.turned) {
    // Read upwards: "line" is above "First", the next line to the right.
    EXPECT_NEAR(first->y_max, c.start, 0.01);
    EXPECT_LT(line->y_max, first->y_min);
    EXPECT_NEAR(first->x_min, c.top, kTolerance);
    EXPECT_NEAR(next->x_min - first->x_min, kInch / 6, 0.01);
  } else {
    EXPECT_NEAR(first->x_min, c.start, 0.01);
    EXPECT_GT(line->x_min, first->x_max);
    EXPECT_NEAR(first->y_min, c.top, kTolerance);
    EXPECT_NEAR(next->y_min - first->y_min, kInch / 6, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(Media, MediaPlace, ::testing::ValuesIn(kPlaces),
                         tagger::testing::ByCaseName);

// The ink only: no outline, no caption, nothing for a byte the printer would
// not print (said on standard error).
TEST(QueuePages, InkOnly) {
  TempDir dir;
  dir.Write("l.prn", "INK\x07ONLY\r\n");
  const Result r = RunProof(dir, {"--sheet", "5160", "-o", "out.pdf", "l.prn"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tagger-proof: l.prn: 1 things a printer would not print, left out (the first: "
            "control byte 7 on printed line 1)\n");
  std::vector<std::string> texts;
  for (const PdfWord& w : PdfWords(dir / "out.pdf")) texts.push_back(w.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"INK", "ONLY"}));
  // Black glyphs on nothing: no grey of an outline anywhere.
  const Picture page = RenderPdfPage(dir / "out.pdf", 1, 72);
  ASSERT_GT(page.width, 0);
  int grey = 0, ink = 0;
  for (std::uint32_t px : page.pixels) {
    grey += (px & 0xff) > 60 && (px & 0xff) < 230;
    ink += Ink(px);
  }
  EXPECT_EQ(grey, 0);
  EXPECT_GT(ink, 20);
}

TEST(Sheets, ThirtyFiveLabelsOnAvery5160FillOneSheetInReadingOrderAndStartAnother) {
  TempDir dir;
  dir.Write("l.prn", Labels(35, 6));
  const Result r = RunProof(dir, {"--sheet", "avery-5160", "-o", "out.pdf", "l.prn"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<PageSize> sizes = PdfPageSizes(dir / "out.pdf");
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_DOUBLE_EQ(sizes[1].width, 612);
  EXPECT_DOUBLE_EQ(sizes[1].height, 792);
  const SheetTemplate& t = *FindSheetTemplate("5160");
  const std::vector<PdfWord> words = PdfWords(dir / "out.pdf");
  int on_page[3] = {};
  for (const PdfWord& w : words)
    if (w.text.starts_with("LABEL-")) ++on_page[w.page];
  EXPECT_EQ(on_page[1], 30);
  EXPECT_EQ(on_page[2], 5);
  for (int n = 1; n <= 35; ++n) {
    SCOPED_TRACE(n);
    const PdfWord* w = Find(words, "LABEL-" + std::to_string(n));
    ASSERT_NE(w, nullptr);
    const int slot = (n - 1) % 30;
    EXPECT_EQ(w->page, n <= 30 ? 1 : 2);
    // Column 1 an eighth of an inch inside the label, the first line's cell a
    // sixteenth below its top.
    const double left = t.left_margin + (slot % t.columns) * t.column_pitch;
    const double top = t.top_margin + (slot / t.columns) * t.row_pitch;
    EXPECT_NEAR(w->x_min, left + kInch / 8, kTolerance);
    EXPECT_NEAR(w->y_min, top + kInch / 16, kTolerance);
  }
}

// The box of all the words of a page.
PdfWord Extent(const std::vector<PdfWord>& words) {
  PdfWord box{0, 1e9, 1e9, -1e9, -1e9, ""};
  for (const PdfWord& w : words) {
    box.x_min = std::min(box.x_min, w.x_min);
    box.y_min = std::min(box.y_min, w.y_min);
    box.x_max = std::max(box.x_max, w.x_max);
    box.y_max = std::max(box.y_max, w.y_max);
  }
  return box;
}

// A 2-3/4 Inch label of 31 columns and 16 lines of ink (3.1 x 2-2/3 in) where
// it does not fit: scaled down evenly until it does, every word there, the
// first line in its place.
struct ShrinkCase {
  const char* name;
  std::vector<std::string> args;
  double left, first;    // points: where the first line begins, and the top of its cell
  double right, bottom;  // points: how far the ink may reach
};

// clang-format off
const ShrinkCase kShrinks[] = {
    // The first label of 5160, 2-5/8 x 1 in, with a sixteenth to spare.
    {"OntoASheetsLabel", {"--sheet", "5160"}, 13.5 + 9, 36 + 4.5, 13.5 + 189 - 4.5, 36 + 72 - 4.5},
    // Media of 2 x 3/4 in with an eighth of an inch unprintable all round.
    {"OntoSmallerMedia", {"--page", "144,54,9,9,9,9"}, 9, 9, 144 - 9, 54 - 9},
};
// clang-format on

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class Shrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrink, ALabelTooLargeIsScaledDownWholeAndEvenly) {
  const ShrinkCase& c = GetParam();
  TempDir dir;
  std::string label;
  for (int i = 1; i <= 16; ++i)
    label += "Line" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
             " ABCDEFGHIJKLMNOPQRSTUVWX\r\n";
  label += "\r\n\r\n";
  dir.Write("big.prn", label);
  std::vector<std::string> args{"--size", "2-3/4", "-o", "small.pdf", "big.prn"};
  args.insert(args.begin(), c.args.begin(), c.args.end());
  ASSERT_EQ(RunProof(dir, args).status, 0);
  // The same label at true scale, on media that holds it.
  ASSERT_EQ(
      RunProof(dir, {"--size", "2-3/4", "--page", "288,216", "-o", "full.pdf", "big.prn"}).status,
      0);
  const std::vector<PdfWord> small = PdfWords(dir / "small.pdf");
  const std::vector<PdfWord> full = PdfWords(dir / "full.pdf");
  ASSERT_EQ(small.size(), 32u);
  ASSERT_EQ(full.size(), 32u);
  for (std::size_t i = 0; i < small.size(); ++i) EXPECT_EQ(small[i].text, full[i].text);
  const PdfWord s = Extent(small), f = Extent(full);
  EXPECT_NEAR(f.x_max - f.x_min, 3.1 * kInch, kTolerance);
  // Inside the room, the first line where it belongs.
  EXPECT_NEAR(s.x_min, c.left, 0.01);
  EXPECT_GE(s.y_min, c.first - 1);
  EXPECT_LE(s.x_max, c.right + 0.01);
  EXPECT_LE(s.y_max, c.bottom + 1);
  // Evenly: the drawing's proportions kept, and as large as fits (the height
  // holds it back in both).
  const double scale = (s.y_max - s.y_min) / (f.y_max - f.y_min);
  EXPECT_LT(scale, 0.4);
  EXPECT_NEAR((s.x_max - s.x_min) / (f.x_max - f.x_min), scale, 0.01);
  EXPECT_NEAR(16 * kInch / 6 * scale, c.bottom - c.first, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Pages, Shrink, ::testing::ValuesIn(kShrinks), tagger::testing::ByCaseName);

// A child process with pipes on both sides.
struct Piped {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;  // our ends
};
Piped Start(const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    return {};
  Piped p;
  p.pid = ::fork();
  if (p.pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(TAGGER_PROOF)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TAGGER_PROOF, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  p.in = in[1];
  p.out = out[0];
  p.err = err[0];
  return p;
}

// Reads `fd` until `what` has come `times` times, or the end, or `seconds`.
bool ReadUntil(int fd, std::string& got, const std::string& what, int times, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto count = [&]() {
    int n = 0;
    for (std::size_t at = got.find(what); at != std::string::npos; at = got.find(what, at + 1)) ++n;
    return n;
  };
  while (count() < times) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

int Wait(pid_t pid) {
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// What the program's print pipe does: labels go in one at a time and each
// page comes out while standard input is still open.
TEST(QueuePages, EachPageIsOutBeforeTheStreamEnds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--page", "79.2,252", "-o", "-", "-"},
        std::vector<std::string>{"--sheet", "l7165", "-o", "-", "-"}}) {
    SCOPED_TRACE(args[0]);
    Piped p = Start(args);
    ASSERT_GT(p.pid, 0);
    // A page of labels (1 label, or the 8 of a sheet), then more.
    const int per_page = args[0] == "--page" ? 1 : 8;
    const std::string first = Labels(per_page, 6);
    ASSERT_EQ(::write(p.in, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::string pdf;
    EXPECT_TRUE(ReadUntil(p.out, pdf, "/Type /Page ", 1, 20)) << pdf.size() << " bytes came";
    const std::string second = Labels(per_page, 6);
    ASSERT_EQ(::write(p.in, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    EXPECT_TRUE(ReadUntil(p.out, pdf, "/Type /Page ", 2, 20));
    ::close(p.in);
    ReadUntil(p.out, pdf, "%%EOF", 1, 20);
    EXPECT_EQ(Wait(p.pid), 0);
    ::close(p.out);
    ::close(p.err);
    TempDir dir;
    dir.Write("out.pdf", pdf);
    EXPECT_EQ(PdfPages(dir / "out.pdf"), 2);
  }
}

// The reader of the pages gone (a print job cancelled): a failed write, one
// line and status 1, and the rest of the input not waited for.
TEST(QueuePages, AReaderGoneEndsTheRunWithOneLine) {
  Piped p = Start({"--page", "79.2,252", "-o", "-", "-"});
  ASSERT_GT(p.pid, 0);
  ::close(p.out);
  const std::string labels = Labels(50, 6);
  // Its standard input stays open: the run ends on the write, not at its end.
  ::signal(SIGPIPE, SIG_IGN);
  (void)::write(p.in, labels.data(), labels.size());
  std::string err;
  ReadUntil(p.err, err, "\n", 1, 20);
  EXPECT_EQ(Wait(p.pid), 1);
  EXPECT_EQ(err, "tagger-proof: standard output: Broken pipe\n");
  ::close(p.in);
  ::close(p.err);
}

}  // namespace
}  // namespace tagger::proof::testing
