// SPDX-License-Identifier: MIT
// The freestyle form, typed through the program: five free lines, none required.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

const std::string kThirty = "abcdefghijklmnopqrstuvwxyz0123";

struct FreestyleCase {
  const char* name;
  std::vector<std::string> lines;
  std::string record;
};

void PrintTo(const FreestyleCase& c, std::ostream* os) { *os << c.name; }

class FreestyleLabel : public ::testing::TestWithParam<FreestyleCase> {};

// Every line previews on its own row and prints on its own line: nothing moves
// up to close a gap, and an empty line prints as an empty line.
TEST_P(FreestyleLabel, PreviewRecordAndPrint) {
  const FreestyleCase& c = GetParam();
  Scenario s;
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, c.lines);
  s.Then([&] {
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(s.Text(4 + i, 43, 30), Padded(c.lines[i], 30)) << i;
      EXPECT_EQ(s.Text(17 + i, 31, 32), Padded(c.lines[i], 32)) << i;
      EXPECT_TRUE(s.AllColored(17 + i, 30, 63, 0, 7)) << i;
      EXPECT_EQ(s.Text(17 + i, 69, 8), "│ Nrml │") << i;
    }
  });
  SavePrintOneAndLeave(s);
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.File("FREESTYL.DB"), c.record);
  EXPECT_EQ(s.File("FREESTYL.TMP"), c.record);
  std::string printed;
  for (const std::string& line : c.lines) printed += line + "\r\n";
  EXPECT_EQ(s.Printed(), printed + " \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FreestyleLabel,
    ::testing::Values(
        FreestyleCase{"AllEmpty", {"", "", "", "", ""}, "\"\",\"\",\"\",\"\",\"\"\r\n"},
        FreestyleCase{
            "ThirdLineAlone", {"", "", "Middle", "", ""}, "\"\",\"\",\"Middle\",\"\",\"\"\r\n"},
        // 30 characters fill the field to column 72 and the preview to column 60.
        FreestyleCase{"FullLines",
                      {kThirty, "  two  ", "", "x", kThirty},
                      "\"" + kThirty + "\",\"  two  \",\"\",\"x\",\"" + kThirty + "\"\r\n"}),
    tagger::testing::ByCaseName);

TEST(FreestyleEntry, DrawsFiveCaptionLines) {
  Scenario s;
  s.StartUp().Keys({'f', key::kEnter});
  s.Run();
  EXPECT_EQ(s.Text(17, 11, 10), "Freestyle ");
  for (int r = 4; r <= 8; ++r) {
    EXPECT_EQ(s.Text(r, 31, 44), "Freestyle ►                                :") << r;
    EXPECT_TRUE(s.AllColored(r, 31, 74, 0, 3)) << r;
  }
  EXPECT_EQ(s.screen().CursorRow(), 4);
  EXPECT_EQ(s.screen().CursorCol(), 43);
}

}  // namespace
}  // namespace tagger::testing
