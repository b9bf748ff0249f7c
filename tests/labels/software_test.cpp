// SPDX-License-Identifier: MIT
// The software diskette form, typed through the program: the diskette choice,
// the preview, the record and the printed label in each size.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

// The seven answers in the order the form asks for them, which is also their order in the record.
// The fifth and sixth become "Disk 2 of 5" on the label.
const std::vector<std::string> kEntry{"TAGGER", "1.0", "A123", "Utilities", "2", "5", "Pinewood"};
const std::string kRecord =
    "\"TAGGER\",\"1.0\",\"A123\",\"Utilities\",\"2\",\"5\",\"Pinewood\"\r\n";

// Eighteen lines: seven blank, five of text, five blank, and a last one that ends condensed print.
// ESC SO and ESC SI turn on double width and condensed. Double width ends with its line, so the
// title is indented by 7 blanks and the others by 14 to start in the same place.
const std::string kWide = Lines({" ", " ", " ", " ", " ", " ", " ", "\x1b\x0e\x1b\x0f       TAGGER",
                                 "              Ver 1.0   SN# A123", "              Utilities",
                                 "              Disk 2 of 5", "              Pinewood", " ", " ",
                                 " ", " ", " ", "\x1b\x12"});
// Six lines, one inch of stock at six lines to the inch. Only the title line carries the
// double-width code.
const std::string kBody =
    Lines({kSo + "TAGGER", "Ver 1.0   SN# A123", "Utilities", "Disk 2 of 5", "Pinewood", " "});

// From the main menu into the diskette choice box.
Scenario& OpenSoftware(Scenario& s) { return s.Keys({'s', key::kEnter}); }

struct PrintCase {
  const char* name;
  std::string size;
  std::vector<Key> choice;  // keys in the diskette choice box
  // Everything the printer receives, control codes included, compared byte for byte.
  std::string printed;
};

// GoogleTest finds this overload through the namespace of the type and shows the case name instead
// of a dump of the struct.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class SoftwarePrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(SoftwarePrinting, OneCopyAndItsRecord) {
  const PrintCase& c = GetParam();
  Scenario s;
  // The size is set before the form opens, so each case shows whether the diskette choice
  // overrides it.
  OpenSoftware(StartUpWithSize(s, c.size));
  for (Key k : c.choice) s.Keys({k});
  SavePrintOneAndLeave(Fill(s, kEntry));
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Printed(), c.printed);
  // The record does not say which diskette the label was for.
  EXPECT_EQ(s.File("SOFTWARE.DB"), kRecord);
  // One label was saved in this run, so the session file equals the master file.
  EXPECT_EQ(s.File("SOFTWARE.TMP"), kRecord);
  // Back in the main menu, whose status panel shows the label size again.
  EXPECT_EQ(s.ColorAt(6, 4), "7/0");
  // Padded to the ten columns of the panel, so leftovers count as a failure: after a 3 1/2 inch
  // form, "1 Inch" has to replace "2-3/4 Inch" completely.
  EXPECT_EQ(s.Text(20, 11, 10), Padded(c.size, 10));
}

// Both diskettes crossed with the three sizes. The 1-1/2 Inch body is the six lines plus three
// blank ones, nine in all. The 5 1/4 inch entry is reached by its hot key in two cases and by the
// down arrow in the other.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SoftwarePrinting,
    ::testing::Values(
        // A 3 1/2 inch label prints in the wide layout whatever the size.
        PrintCase{"ThreeInchOne", "1 Inch", {key::kEnter}, kWide},
        PrintCase{"ThreeInchOneAndHalf", "1-1/2 Inch", {key::kEnter}, kWide},
        PrintCase{"ThreeInchTwoAndThreeQuarter", "2-3/4 Inch", {key::kEnter}, kWide},
        // A 5 1/4 inch label follows the size; 2-3/4 Inch is the wide layout, no feed.
        PrintCase{"FiveInchOne", "1 Inch", {'5', key::kEnter}, kBody},
        PrintCase{"FiveInchOneAndHalf",
                  "1-1/2 Inch",
                  {key::kDown, key::kEnter},
                  kBody + Lines({" ", " ", " "})},
        PrintCase{"FiveInchTwoAndThreeQuarter", "2-3/4 Inch", {'5', key::kEnter}, kWide}),
    tagger::testing::ByCaseName);

TEST(SoftwareEntry, ChoiceBoxThenThreeInchStatusFields) {
  Scenario s;
  OpenSoftware(s.StartUp());
  // No key is left after the menu choice, so the screen is examined with the box still open.
  s.Run();
  EXPECT_EQ(s.Text(17, 11, 8), "Software");
  EXPECT_EQ(s.Text(5, 41, 24), "┌──────────────────────┐");
  EXPECT_EQ(s.Text(6, 41, 24), "│ 3 1/2 Inch Diskette  │");
  EXPECT_EQ(s.Text(7, 41, 24), "│ 5 1/4 Inch Diskette  │");
  // The box spans columns 41 to 64. Without its two borders the bar covers 42 to 63.
  EXPECT_TRUE(s.AllColored(6, 42, 63, 7, 0));  // the bar on 3 1/2 inch
  // Column 43 holds the hot key "5", set off by its own colour from the rest of the entry, which
  // starts at 44.
  EXPECT_EQ(s.ColorAt(7, 43), "4/7");
  EXPECT_EQ(s.ColorAt(7, 44), "0/7");
  // The box ends on row 8. Its shadow lies one row below, starts one column in and reaches two
  // columns past the right border.
  EXPECT_TRUE(s.AllColored(9, 42, 66, 0, 0));  // bottom shadow

  // Hot keys and arrows only move the bar; Enter takes the highlighted one.
  Scenario t;
  // '5' moves the bar to the second entry, the down arrow wraps it back to the first, and 'x'
  // matches nothing. Enter therefore takes 3 1/2 inch, as the "(3)" below confirms.
  OpenSoftware(t.StartUp()).Keys({'5', key::kDown, 'x', key::kEnter});
  t.Run();
  EXPECT_EQ(t.Text(17, 11, 12), "Software (3)");
  EXPECT_EQ(t.ColorAt(17, 20), "0/3");
  EXPECT_EQ(t.Text(20, 11, 10), "2-3/4 Inch");  // shown, though the size is 1 Inch
  EXPECT_EQ(t.Text(7, 31, 44), "Disk Title ►                               :");
  EXPECT_EQ(t.Text(4, 31, 31), "Program    ►                  :");
  EXPECT_EQ(t.Text(10, 31, 44), "Company    ►                               :");
  // Column 64 of this row held the upper right corner of the box, and no caption of the form
  // reaches that far here to cover it.
  EXPECT_EQ(t.Text(5, 64, 11), std::string(11, ' '));  // the choice box is gone
  EXPECT_EQ(t.screen().CursorRow(), 4);
  // The marker stands in column 42, followed by one blank, so typing starts at 44.
  EXPECT_EQ(t.screen().CursorCol(), 44);
}

// Counterpart of the 3 1/2 inch case: the panel keeps the chosen size instead of switching to
// 2-3/4 Inch.
TEST(SoftwareEntry, FiveInchMarksTheFileFieldOnly) {
  Scenario s;
  OpenSoftware(s.StartUp()).Keys({key::kDown, key::kEnter});
  s.Run();
  EXPECT_EQ(s.Text(17, 11, 12), "Software (5)");
  EXPECT_EQ(s.Text(20, 11, 10), "1 Inch    ");
}

TEST(SoftwareEntry, EscInTheChoiceBoxReturnsToTheMenu) {
  Scenario s;
  OpenSoftware(s.StartUp()).Keys({key::kEsc});
  s.Run();
  EXPECT_EQ(s.ColorAt(6, 4), "7/0");
  // The box crossed this row at columns 41 to 64; one colour over the whole stretch shows that it
  // was wiped.
  EXPECT_TRUE(s.AllColored(6, 27, 80, 1, 1));
  EXPECT_EQ(s.Printed(), "");
  // Not even an empty record file may be created before a label is saved.
  EXPECT_FALSE(s.Exists("SOFTWARE.DB"));
}

// A 3 1/2 inch form leaves no trace: the next 5 1/4 inch label follows the size.
TEST(SoftwareEntry, LeavingThreeInchEndsTheWideLayout) {
  // Both labels are made in one run of the program, because a layout left over from the first
  // could only show in the second.
  Scenario s;
  OpenSoftware(s.StartUp()).Keys({key::kEnter});
  SavePrintOneAndLeave(Fill(s, kEntry));
  OpenSoftware(s).Keys({'5', key::kEnter});
  SavePrintOneAndLeave(Fill(s, kEntry));
  EXPECT_EQ(s.Run(), -1);
  // The short body follows the closing line of the wide label directly, with no condensed code or
  // indent carried over.
  EXPECT_EQ(s.Printed(), kWide + kBody);
  EXPECT_EQ(s.File("SOFTWARE.DB"), kRecord + kRecord);
}

struct PreviewCase {
  const char* name;
  std::vector<std::string> entry;
  // Kept apart from the printed lines because the spacing differs: the preview puts five blanks
  // between version and serial number, the label three.
  std::string row18, row20;  // preview, columns 31 to 62
  std::string line2, line4;  // the printed 6-line body
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class SoftwarePreview : public ::testing::TestWithParam<PreviewCase> {};

// The preview shows the lines the label prints.
TEST_P(SoftwarePreview, MatchesThePrintedLines) {
  const PreviewCase& c = GetParam();
  Scenario s;
  // At the starting size of 1 Inch a 5 1/4 inch label prints as the plain six-line body, which
  // keeps the expected output short.
  OpenSoftware(s.StartUp()).Keys({'5', key::kEnter});
  Fill(s, c.entry);
  // Queued behind the typed fields and run by Run() below, so it sees the finished preview before
  // the save question is answered. It captures by reference, which works because c and s outlive
  // that call.
  s.Then([&] {
    EXPECT_EQ(s.Text(18, 31, 32), Padded(c.row18, 32));
    EXPECT_EQ(s.Text(20, 31, 32), Padded(c.row20, 32));
    EXPECT_TRUE(s.AllColored(18, 31, 62, 0, 7));
  });
  SavePrintOneAndLeave(s);
  EXPECT_EQ(s.Run(), -1);
  // Only the second and fourth lines depend on the case; the single letters mark the other fields,
  // so a misplaced one would show.
  EXPECT_EQ(s.Printed(), Lines({kSo + "P", c.line2, "T", c.line4, "C", " "}));
}

// Covers the four ways to fill each pair of fields, version with serial number and disk number
// with total. A missing half drops its words as well, a total alone reads "Total Disk Set = 5",
// and an empty pair becomes dashes.
INSTANTIATE_TEST_SUITE_P(Lines, SoftwarePreview,
                         ::testing::Values(PreviewCase{"VersionAndSerial",
                                                       {"P", "1.0", "A123", "T", "2", "5", "C"},
                                                       "Ver 1.0     SN# A123",
                                                       "Disk 2 of 5",
                                                       "Ver 1.0   SN# A123",
                                                       "Disk 2 of 5"},
                                           PreviewCase{"SerialOnly",
                                                       {"P", "", "A123", "T", "2", "", "C"},
                                                       "SN# A123",
                                                       "Disk 2",
                                                       "SN# A123",
                                                       "Disk 2"},
                                           PreviewCase{"VersionOnly",
                                                       {"P", "1.0", "", "T", "", "5", "C"},
                                                       "Ver 1.0",
                                                       "Total Disk Set = 5",
                                                       "Ver 1.0",
                                                       "Total Disk Set = 5"},
                                           PreviewCase{"NeitherGiven",
                                                       {"P", "", "", "T", "", "", "C"},
                                                       kDashes,
                                                       kDashes,
                                                       kDashes,
                                                       kDashes}),
                         tagger::testing::ByCaseName);

struct StyleCase {
  const char* name;
  std::vector<Key> choice;
  std::vector<std::string> words;  // rows 17 to 21 of the style column
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class SoftwareStyleColumn : public ::testing::TestWithParam<StyleCase> {};

// The words follow the codes sent to the printer: condensed for the whole wide layout, double
// width for just the title of the six-line body.
TEST_P(SoftwareStyleColumn, NamesThePrintOfEachLine) {
  Scenario s;
  OpenSoftware(s.StartUp());
  for (Key k : GetParam().choice) s.Keys({k});
  Fill(s, kEntry);
  s.Run();  // waits at "Save This Entry?"
  for (int i = 0; i < 5; ++i) {
    // Eight columns from 69: border, blank, the four-letter word at 71 to 74, blank, border. The
    // colour is therefore sampled at 71, the first letter.
    EXPECT_EQ(s.Text(17 + i, 69, 8), "│ " + GetParam().words[i] + " │") << 17 + i;
    EXPECT_EQ(s.ColorAt(17 + i, 71), "15/7");
  }
  EXPECT_EQ(s.Text(17, 31, 32), Padded("TAGGER", 32));
  EXPECT_EQ(s.Text(19, 31, 32), Padded("Utilities", 32));
  EXPECT_EQ(s.Text(21, 31, 32), Padded("Pinewood", 32));
}

INSTANTIATE_TEST_SUITE_P(
    Diskettes, SoftwareStyleColumn,
    ::testing::Values(
        StyleCase{"ThreeInch", {key::kEnter}, {"Comp", "Comp", "Comp", "Comp", "Comp"}},
        StyleCase{"FiveInch", {'5', key::kEnter}, {"Wide", "Nrml", "Nrml", "Nrml", "Nrml"}}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing
