// SPDX-License-Identifier: MIT
// Bytes a device dropped after taking them: the label they cut, what its
// dropped lines owe, which labels never started, and the last label whole.
#include "printer/sent_history.hpp"

#include <gtest/gtest.h>

namespace tagger {
namespace {

TEST(SentHistory, DroppedTailsAndWhatTheyMeanForTheLabels) {
  struct Case {
    const char* name;
    std::size_t dropped;
    long open_label;
    SentHistory::Unsent want;
  };
  // Label 1 (shown as 7): two lines; owed line ends; label 2 (shown as 8): a
  // line, then a line that sets double width.
  const Case cases[] = {
      {"nothing", 0, 0, {"", 0, 0, 0, false}},
      {"last line of label 2", 6, 0, {"\x1b\x0e\r\n", 2, 0, 7, false}},
      {"part of its first line too", 9, 0, {"\r\n\x1b\x0e\r\n", 2, 0, 7, false}},
      {"all of label 2", 10, 0, {"", 0, 2, 7, false}},
      {"the owed line ends before it too", 12, 0, {"\r\n", 0, 2, 7, false}},
      {"into label 1's last line", 15, 0, {"\r\n\r\n", 1, 2, 0, false}},
      {"exactly all that was kept", 20, 0, {"", 0, 1, 0, false}},
      {"more than was kept", 100, 0, {"", 0, 1, 0, true}},
      {"one byte more than was kept", 21, 0, {"", 0, 1, 0, true}},
      {"all of label 2 while it is printed", 10, 2, {"\r\n\x1b\x0e\r\n", 2, 0, 7, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SentHistory h;
    h.Add("A1\r\n", 1, 7, false);
    h.Add("A2\r\n", 1, 7, false);
    h.Add("\r\n", 1, 7, true);
    h.Add("B1\r\n", 2, 8, false);
    h.Add(
        "\x1b\x0e"
        "B2\r\n",
        2, 8, false);
    const std::size_t before = h.Size();
    const SentHistory::Unsent u = h.Drop(c.dropped, c.open_label);
    EXPECT_EQ(u.places, c.want.places);
    EXPECT_EQ(u.cut_label, c.want.cut_label);
    EXPECT_EQ(u.first_lost, c.want.first_lost);
    EXPECT_EQ(u.last_whole, c.want.last_whole);
    EXPECT_EQ(u.beyond, c.want.beyond);
    EXPECT_EQ(h.Size(), before - std::min(before, c.dropped));
  }
}

// A write cut between a line's CR and its LF: the LF went on as owed bytes.
// Dropped, the label's line keeps its place as the CR that went, then the LF.
TEST(SentHistory, DroppedLineCutAfterItsCarriageReturnKeepsIt) {
  SentHistory h;
  h.Add("A1\r\n", 1, 7, false);
  h.Add("B2\r", 2, 8, false);
  h.Add("\n", 2, 8, true);
  const SentHistory::Unsent u = h.Drop(4, 2);
  EXPECT_EQ(u.places, "\r\n");
  EXPECT_EQ(u.cut_label, 2);
  EXPECT_EQ(u.first_lost, 0);
  EXPECT_EQ(u.last_whole, 7);
}

}  // namespace
}  // namespace tagger
