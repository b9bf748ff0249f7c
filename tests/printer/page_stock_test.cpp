// SPDX-License-Identifier: MIT
// The words after a queue's name in the ports file, and the choice of the
// media a label is printed on from the lists real drivers give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/cups_queue.hpp"
#include "printer/page_queue.hpp"
#include "printer/page_stock.hpp"
#include "printer/port_map.hpp"
#include "printer/sheet_templates.hpp"
#include "shell/command_line.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

struct WordsCase {
  const char* name;
  std::vector<std::string> words;
  QueueWords::Mode mode;
  const char* media;
  const char* sheet;  // the template's own name; "" for none
  const char* error;  // a part of the refusal; "" for none
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class Words : public ::testing::TestWithParam<WordsCase> {};

TEST_P(Words, AreReadOrRefused) {
  const WordsCase& c = GetParam();
  std::string error;
  const QueueWords q = ParseQueueWords(c.words, &error);
  if (*c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(q.mode, c.mode);
  EXPECT_EQ(q.media, c.media);
  EXPECT_EQ(q.sheet ? std::string(q.sheet->name) : "", c.sheet);
}

using M = QueueWords::Mode;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Words, ::testing::Values(
    WordsCase{"None", {}, M::kAsQueue, "", "", ""},
    WordsCase{"Raw", {"raw"}, M::kRaw, "", "", ""},
    WordsCase{"Pages", {"pages"}, M::kPages, "", "", ""},
    WordsCase{"Media", {"media=oe_30252-address_1.1x3.5in"}, M::kAsQueue,
              "oe_30252-address_1.1x3.5in", "", ""},
    WordsCase{"PagesMediaAnyOrder", {"media=letter", "pages"}, M::kPages, "letter", "", ""},
    WordsCase{"SheetByNumber", {"sheet=5160"}, M::kAsQueue, "", "avery-5160", ""},
    WordsCase{"SheetAnyCase", {"pages", "sheet=AVERY-L7163"}, M::kPages, "", "avery-l7163", ""},
    WordsCase{"UnknownWord", {"color"}, M::kAsQueue, "", "", "unknown word 'color'"},
    WordsCase{"CaseOfAWord", {"RAW"}, M::kAsQueue, "", "", "unknown word 'RAW'"},
    WordsCase{"UnknownSheet", {"sheet=9999"}, M::kAsQueue, "", "",
              "unknown sheet '9999' (avery-5160, "},
    WordsCase{"EmptyMedia", {"media="}, M::kAsQueue, "", "", "names no media"},
    WordsCase{"Twice", {"raw", "pages"}, M::kAsQueue, "", "", "said once"},
    WordsCase{"MediaTwice", {"media=a", "media=b"}, M::kAsQueue, "", "", "said once"},
    WordsCase{"RawWithSheet", {"raw", "sheet=5160"}, M::kAsQueue, "", "", "raw takes no"},
    WordsCase{"RawWithMedia", {"media=letter", "raw"}, M::kAsQueue, "", "", "raw takes no"}),
    tagger::testing::ByCaseName);
// clang-format on

// The media real drivers list (media-supported of a queue made with the PPD),
// as CUPS names them.
std::vector<Media> Listed(std::initializer_list<const char*> names) {
  std::vector<Media> out;
  for (const char* n : names)
    if (auto m = MediaFromName(n)) out.push_back(*m);
  return out;
}

// DYMO LabelWriter 450 (printer-driver-dymo, lw450.ppd), in the driver's order.
const std::vector<Media> kDymo450 = Listed({"custom_54.19x22.27mm_54.19x22.27mm",
                                            "custom_25.4x54.02mm_25.4x54.02mm",
                                            "custom_1x1in_1x1in",
                                            "custom_2.25x1.25in_2.25x1.25in",
                                            "custom_0.75x2in_0.75x2in",
                                            "custom_41.32x88.9mm_41.32x88.9mm",
                                            "custom_58.67x66.04mm_58.67x66.04mm",
                                            "custom_27.86x88.9mm_27.86x88.9mm",
                                            "custom_58.67x88.9mm_58.67x88.9mm",
                                            "custom_58.76x101.6mm_58.76x101.6mm",
                                            "custom_54.02x69.85mm_54.02x69.85mm",
                                            "custom_28.62x87.29mm_28.62x87.29mm",
                                            "custom_35.73x88.56mm_35.73x88.56mm",
                                            "custom_54.02x100.84mm_54.02x100.84mm",
                                            "custom_19.05x149.27mm_19.05x149.27mm",
                                            "custom_2x3.5in_2x3.5in",
                                            "custom_2.25x7in_2.25x7in",
                                            "custom_58.76x190.5mm_58.76x190.5mm",
                                            "custom_61.89x102.87mm_61.89x102.87mm",
                                            "custom_54.02x279.4mm_54.02x279.4mm"});
// Brother QL-800 (printer-driver-ptouch).
const std::vector<Media> kQl800 =
    Listed({"custom_11.99x100.19mm_11.99x100.19mm", "custom_16.93x86.78mm_16.93x86.78mm",
            "custom_22.93x22.93mm_22.93x22.93mm", "custom_28.93x100.19mm_28.93x100.19mm",
            "custom_28.93x89.96mm_28.93x89.96mm", "custom_38.1x100.19mm_38.1x100.19mm",
            "custom_38.1x89.96mm_38.1x89.96mm", "custom_50.09x100.19mm_50.09x100.19mm",
            "custom_62.09x100.19mm_62.09x100.19mm", "custom_62.09x28.93mm_62.09x28.93mm"});
// CUPS's own Zebra ZPL label driver (drv:///sample.drv/zebra.ppd), in part.
const std::vector<Media> kZebra =
    Listed({"iso_a4_210x297mm", "custom_1.25x2.25in_1.25x2.25in", "custom_1.5x2in_1.5x2in",
            "custom_2x1in_2x1in", "custom_2x4in_2x4in", "custom_2.25x4in_2.25x4in",
            "custom_3x1in_3x1in", "custom_3x2in_3x2in", "custom_3x4in_3x4in", "custom_3x3in_3x3in",
            "na_index-3x5_3x5in", "custom_3.5x1in_3.5x1in", "custom_4x1in_4x1in",
            "custom_4x2in_4x2in", "custom_4x3in_4x3in", "na_index-4x6_4x6in"});

struct ChoiceCase {
  const char* name;
  const std::vector<Media>* offered;
  double height;       // the label's, inches (3.5 in wide)
  const char* chosen;  // "" for none
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, IsTheSmallestThatHoldsTheLabelEitherWay) {
  const ChoiceCase& c = GetParam();
  const Media* m = ChooseMedia(*c.offered, 3.5 * 72, c.height * 72);
  EXPECT_EQ(m ? m->name : "", c.chosen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Choice, ::testing::Values(
    // The 30252 Address label, 1.1 x 3.5 in, fed short edge first.
    ChoiceCase{"Dymo1", &kDymo450, 15.0 / 16, "custom_27.86x88.9mm_27.86x88.9mm"},
    // 30256's cousin 1.625 x 3.5 in; 35.73 mm (1.41 in) is too narrow.
    ChoiceCase{"Dymo1Half", &kDymo450, 1 + 7.0 / 16, "custom_41.32x88.9mm_41.32x88.9mm"},
    // No Dymo label is 2 3/4 by 3 1/2 in or more.
    ChoiceCase{"Dymo2ThreeQuarters", &kDymo450, 2.75, ""},
    ChoiceCase{"Ql8001", &kQl800, 15.0 / 16, "custom_28.93x89.96mm_28.93x89.96mm"},
    ChoiceCase{"Ql8001Half", &kQl800, 1 + 7.0 / 16, "custom_38.1x89.96mm_38.1x89.96mm"},
    ChoiceCase{"Ql8002ThreeQuarters", &kQl800, 2.75, ""},
    ChoiceCase{"Zebra1", &kZebra, 15.0 / 16, "custom_3.5x1in_3.5x1in"},
    // 2 x 4 in and 4 x 2 in hold it alike: the first listed.
    ChoiceCase{"Zebra1Half", &kZebra, 1 + 7.0 / 16, "custom_2x4in_2x4in"},
    ChoiceCase{"Zebra2ThreeQuarters", &kZebra, 2.75, "custom_3x4in_3x4in"}),
    tagger::testing::ByCaseName);
// clang-format on

TEST(MediaNames, SpellTheirSizeAndAreFoundByAnyOfTheirParts) {
  auto m = MediaFromName("oe_30252-address_1.1x3.5in");
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->width, 79.2, 0.01);
  EXPECT_NEAR(m->height, 252, 0.01);
  auto mm = MediaFromName("iso_a4_210x297mm");
  ASSERT_TRUE(mm);
  EXPECT_NEAR(mm->width, 595.28, 0.01);
  for (const char* bad : {"letter", "na_letter", "x_1.1x3.5", "x_1.1y3.5in", "x_0x3in", "x_ax3in"})
    EXPECT_FALSE(MediaFromName(bad)) << bad;
  const std::vector<Media> offered =
      Listed({"na_letter_8.5x11in", "oe_30252-address_1.1x3.5in", "custom_2x4in_2x4in"});
  for (auto [name, found] : std::vector<std::pair<const char*, const char*>>{
           {"na_letter_8.5x11in", "na_letter_8.5x11in"},
           {"LETTER", "na_letter_8.5x11in"},
           {"na_letter", "na_letter_8.5x11in"},
           {"30252-address", "oe_30252-address_1.1x3.5in"},
           {"2x4in", "custom_2x4in_2x4in"},
           {"custom_2x4in", "custom_2x4in_2x4in"},
           {"a4", ""},
           {"8.5x11in", ""}}) {
    const Media* m = FindMedia(offered, name);
    EXPECT_EQ(m ? m->name : "", found) << name;
  }
  EXPECT_EQ(ShortName(offered[0]), "letter");
  EXPECT_EQ(OfferedText(offered, 2), "letter, 30252-address, ... (3 in all)");
  EXPECT_EQ(OfferedText({}), "no media");
}

// tagger-proof's command line: the size word, the page in points with the
// margins when the media has any, or the sheet.
TEST(ProofCommand, SaysTheSizeAndThePageOrTheSheet) {
  const LabelPage one{6, "1", 252, 67.5};
  Media dymo = *MediaFromName("custom_27.86x88.9mm_27.86x88.9mm");
  EXPECT_EQ(ProofArguments(one, dymo, nullptr),
            (std::vector<std::string>{"tagger-proof", "--size", "1", "--page", "78.97,252.00", "-o",
                                      "-", "-"}));
  dymo.left = 4.08;
  dymo.bottom = dymo.top = 4.31;
  EXPECT_EQ(ProofArguments(one, dymo, nullptr)[4], "78.97,252.00,4.08,4.31,0.00,4.31");
  EXPECT_EQ(ProofArguments({18, "2-3/4", 252, 198}, dymo, FindSheetTemplate("5160")),
            (std::vector<std::string>{"tagger-proof", "--size", "2-3/4", "--sheet", "avery-5160",
                                      "-o", "-", "-"}));
}

// The program's label sizes are the ones a page queue draws.
TEST(ProofCommand, LabelSizesAreTheProgramsOwn) {
  const auto pages = ProgramPorts({}).label_pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].lines, 6);
  EXPECT_EQ(pages[2].word, "2-3/4");
  EXPECT_DOUBLE_EQ(pages[1].height, 103.5);
  EXPECT_DOUBLE_EQ(pages[1].width, 252);
}

// The ports file refuses a queue's bad words with its line; a media the queue
// does not list is refused with what it offers, and one that cannot be asked
// is left to the port's first open.
TEST(PortsFileWords, AreRefusedWithTheLine) {
  PortMap map = ParsePortMap(
      "# labels\nLPT1 = cups:Dymo pages media=30252-address\n"
      "LPT2 = cups:Office sheet=5160\n",
      "/p", "/home/u");
  ASSERT_EQ(map.error, "");
  EXPECT_EQ(map.targets["LPT1:"], "cups:Dymo pages media=30252-address");
  EXPECT_EQ(map.lines["LPT2:"], 3);
  EXPECT_EQ(ParsePortMap("\nLPT2 = cups:Office sheet=5999\n", "/p", "").error.substr(0, 46),
            "/p:2: 'cups:Office sheet=5999': unknown sheet ");
  EXPECT_EQ(ParsePortMap("LPT2 = cups:Office  fast\n", "/p", "").error,
            "/p:1: 'cups:Office  fast': unknown word 'fast' (raw, pages, media=NAME or "
            "sheet=TEMPLATE)");

  auto ask = [](const std::string& queue) {
    QueueFacts f;
    f.answered = queue == "Dymo";
    f.media = Listed({"oe_30252-address_1.1x3.5in", "oe_30256-shipping_2.31x4in"});
    return f;
  };
  PortMap good = map;
  CheckQueueMedia(good, ask);
  EXPECT_EQ(good.error, "");
  PortMap bad = ParsePortMap("COM1 = /dev/null\nLPT1 = cups:Dymo media=letter\n", "/p", "/home/u");
  CheckQueueMedia(bad, ask);
  EXPECT_EQ(bad.error,
            "/p:2: the queue Dymo has no media 'letter'; it offers 30252-address, 30256-shipping");
  EXPECT_TRUE(bad.targets.empty());
  PortMap unasked = ParsePortMap("LPT1 = cups:Away media=letter\n", "/p", "");
  CheckQueueMedia(unasked, ask);
  EXPECT_EQ(unasked.error, "");
}

}  // namespace
}  // namespace tagger::testing
