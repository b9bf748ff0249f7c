// SPDX-License-Identifier: MIT
// The video cassette form, typed through the program: preview, record and the
// printed label.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

// One typed entry and what it must give at each stage. The preview and the printed label have
// separate expectations because their captions differ in spacing: "Length : " on the screen,
// "Length  : " on paper.
struct VideoCase {
  const char* name;
  std::vector<std::string> entry;
  std::vector<std::string> preview;  // rows 17 to 21 from column 31
  std::string record;
  std::string printed;
};

// Found by argument-dependent lookup, so it must stay in the namespace of VideoCase; without it a
// failing case would show as raw bytes.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class VideoLabel : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoLabel, PreviewRecordAndPrint) {
  const VideoCase& c = GetParam();
  Scenario s;
  s.StartUp().Keys({'v', key::kEnter});
  Fill(s, c.entry);
  // Queued between the typing and the save keys, so it runs inside Run() while the finished
  // preview is still on the screen. It captures locals by reference, which works because Run() is
  // called before they go out of scope.
  s.Then([&] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Text(17 + i, 31, 32), Padded(c.preview[i], 32)) << i;
    // Both title rows print in double width, whether the second is empty or not.
    const char* words[] = {"Wide", "Wide", "Nrml", "Nrml", "Nrml"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Text(17 + i, 71, 4), words[i]) << i;
    EXPECT_EQ(s.ColorAt(18, 71), "15/7");
  });
  SavePrintOneAndLeave(s);
  EXPECT_EQ(s.Run(), -1);
  // The scenario starts without records, so after one save both files must equal the single
  // expected line, with empty fields kept as "".
  EXPECT_EQ(s.File("VIDEO.DB"), c.record);
  EXPECT_EQ(s.File("VIDEO.TMP"), c.record);
  EXPECT_EQ(s.Printed(), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, VideoLabel,
    ::testing::Values(
        // Without a second title the dashes print in normal width.
        VideoCase{"TitleAlone",
                  {"Harbour Lights", "", "", "", ""},
                  {"Harbour Lights", kDashes, "Length : ", "Rated  : ", "Comment: "},
                  "\"Harbour Lights\",\"\",\"\",\"\",\"\"\r\n",
                  Lines({kSo + "Harbour Lights", kDashes,
                         "Length  : ", "Rated   : ", "Comment : ", " "})},
        VideoCase{"EveryField",
                  {"Harbour Lights", "Part Two", "1 hr 42 min", "PG", "Boxed set"},
                  {"Harbour Lights", "Part Two", "Length : 1 hr 42 min", "Rated  : PG",
                   "Comment: Boxed set"},
                  "\"Harbour Lights\",\"Part Two\",\"1 hr 42 min\",\"PG\",\"Boxed set\"\r\n",
                  Lines({kSo + "Harbour Lights", kSo + "Part Two", "Length  : 1 hr 42 min",
                         "Rated   : PG", "Comment : Boxed set", " "})}),
    tagger::testing::ByCaseName);

TEST(VideoEntry, DrawsTheFiveCaptions) {
  Scenario s;
  s.StartUp().Keys({'v', key::kEnter});
  // No keys follow the menu choice, so the run ends with the blank form still open.
  s.Run();
  EXPECT_EQ(s.Text(17, 11, 6), "Video ");
  EXPECT_EQ(s.Text(4, 31, 30), "Title     ►                  :");
  EXPECT_EQ(s.Text(5, 31, 30), "Title     ►                  :");
  EXPECT_EQ(s.Text(6, 31, 32), "Length    ►                    :");
  EXPECT_EQ(s.Text(7, 31, 19), "Rated     ►       :");
  EXPECT_EQ(s.Text(8, 31, 34), "Comment   ►                      :");
  EXPECT_TRUE(s.AllColored(8, 31, 64, 0, 3));
  // The cursor waits in the first title field: the caption starts at column 31, its arrow is at 41
  // and a space at 42, so typing begins at 43.
  EXPECT_EQ(s.screen().CursorRow(), 4);
  EXPECT_EQ(s.screen().CursorCol(), 43);
}

}  // namespace
}  // namespace tagger::testing
