// SPDX-License-Identifier: MIT
// What the printer puts on paper for a byte stream: cells, print modes, and
// what it shows of bytes it does not understand.
#include "proof/printer_stream.hpp"
#include "support/case_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace tagger::proof {
namespace {

// A line as text: each mark as glyph@inches and its mode (n normal, w wide,
// c condensed, W wide condensed), ! after a mark not understood; then |width.
std::string Describe(const PrintedLine& line) {
  std::string out;
  for (const Mark& m : line.marks) {
    char buf[48];
    const char mode = "nwcW"[m.mode];
    const bool plain = m.byte > 32 && m.byte < 127;
    std::snprintf(buf, sizeof buf, plain ? "%c@%.3f%c%s " : "<%d>@%.3f%c%s ",
                  plain ? m.byte : static_cast<int>(m.byte), m.x, mode, m.unknown ? "!" : "");
    out += buf;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "|%.3f", line.width);
  return out + buf;
}

struct Printed {
  std::vector<std::string> lines;
  long unknown;
  std::string first_unknown;
};

Printed Print(std::string_view bytes) {
  Printed p;
  PrinterStream stream([&](const PrintedLine& l) { p.lines.push_back(Describe(l)); });
  // Fed a byte at a time, so nothing depends on where the reads split the stream.
  for (char c : bytes) stream.Feed(std::string_view(&c, 1));
  stream.Finish();
  EXPECT_EQ(stream.Lines(), static_cast<long>(p.lines.size()));
  p.unknown = stream.UnknownCount();
  p.first_unknown = stream.FirstUnknown();
  return p;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  long unknown = 0;
};

// clang-format off
const Case kCases[] = {
    {"TenPerInchBlanksLeaveNoInk", "AB C\r\n", {"A@0.000n B@0.100n C@0.300n |0.400"}},
    {"BlankAndEmptyLines", " \r\n\r\n", {"|0.100", "|0.000"}},
    {"WideToTheEndOfTheLine", "\x1b\x0e" "AB\r\nC\r\n",
     {"A@0.000w B@0.200w |0.400", "C@0.000n |0.100"}},
    {"CondensedUntilDc2AcrossLines", "\x1b\x0f" "A\r\nB\x1b\x12" "C\r\n",
     {"A@0.000c |0.058", "B@0.000c C@0.058n |0.158"}},
    // The wide software layout: seven wide condensed blanks line up with 14 condensed ones.
    {"WideCondensedBlanksMatchCondensedIndent",
     "\x1b\x0e\x1b\x0f       P\r\n              V\r\n\x1b\x12\r\n",
     {"P@0.819W |0.936", "V@0.819c |0.877", "|0.000"}},
    {"SingleByteModes", "\x0e" "A\x0f" "B\x12" "C\r\n", {"A@0.000w B@0.200W C@0.317w |0.517"}},
    {"CarriageReturnPrintsOver", "AB\rC\r\n", {"A@0.000n B@0.100n C@0.000n |0.200"}},
    {"LineFeedAloneStartsAtTheLeft", "AB\nC\n", {"A@0.000n B@0.100n |0.200", "C@0.000n |0.100"}},
    {"CodePage437Glyphs", "\xc4\xb3\x80\xff" "A\r\n", {"<196>@0.000n <179>@0.100n <128>@0.200n A@0.400n |0.500"}},
    {"LastLineWithoutLineEnd", "A\r\nB", {"A@0.000n |0.100", "B@0.000n |0.100"}},
    {"NothingAfterTheLastLineEnd", "A\r\n", {"A@0.000n |0.100"}},
    {"EmptyStream", "", {}},
    {"ControlByteShown", "\x07" "A\x0c\r\n", {"<7>@0.000n! A@0.100n <12>@0.200n! |0.300"}, 2},
    {"UnknownEscCommandShownWhole", "\x1b" "AB\r\n", {"<27>@0.000n! A@0.100n! B@0.200n |0.300"}, 1},
    {"EscBeforeALineEndKeepsTheLines", "\x1b\r\nA\r\n", {"<27>@0.000n! |0.100", "A@0.000n |0.100"}, 1},
    {"EscAtTheEnd", "A\x1b", {"A@0.000n <27>@0.100n! |0.200"}, 1},
    {"NulAndDelShown", std::string("\0\x7f", 2), {"<0>@0.000n! <127>@0.100n! |0.200"}, 2},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Interpret : public ::testing::TestWithParam<Case> {};

TEST_P(Interpret, Lines) {
  const Case& c = GetParam();
  const Printed p = Print(c.bytes);
  EXPECT_EQ(p.lines, c.lines);
  EXPECT_EQ(p.unknown, c.unknown);
}

INSTANTIATE_TEST_SUITE_P(Streams, Interpret, ::testing::ValuesIn(kCases),
                         tagger::testing::ByCaseName);

TEST(Interpret, FirstUnknownSaysWhatAndWhere) {
  EXPECT_EQ(Print("A\r\nB\x07\x1b"
                  "Q")
                .first_unknown,
            "control byte 7 on printed line 2");
  EXPECT_EQ(Print("\r\n\r\n\x1b"
                  "Q")
                .first_unknown,
            "ESC followed by byte 81 on printed line 3");
}

}  // namespace
}  // namespace tagger::proof
