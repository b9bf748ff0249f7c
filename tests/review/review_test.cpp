// SPDX-License-Identifier: MIT
// Review: the menu of session files and the record viewer, run as a user would.
#include <gtest/gtest.h>

#include "labels/record.hpp"
#include "support/case_name.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// Letter and Enter in pairs: the letter moves the bar to an entry and Enter opens it. It has to be
// pressed from the main menu, as after StartUp or once Print File has ended.
const std::vector<Key> kToReview{'p', key::kEnter, 't', key::kEnter, 'r', key::kEnter};

// Hands over the keys one call at a time. They are played when Run is called, in order with the
// checks given to Then, so a check made directly in a test belongs after Run.
void Press(Scenario& s, const std::vector<Key>& keys) {
  for (Key k : keys) s.Keys({k});
}

// A text row of the label window, columns 31 to 63.
std::string Line(std::string text) {
  // resize both pads and cuts, so a short text also demands blanks up to column 63 and leftovers
  // of a longer earlier line would be noticed.
  text.resize(33, ' ');
  return text;
}

// Checks all five text rows, 17 to 21, even when fewer are given: a row without an entry must be
// blank. The colour check starts at column 30, one to the left of the text, so it covers the
// margin inside the frame too.
void ExpectWindowRows(const Scenario& s, const std::vector<std::string>& rows) {
  for (int i = 0; i < 5; ++i) {
    std::string want = Line(i < static_cast<int>(rows.size()) ? rows[i] : "");
    EXPECT_EQ(s.Text(17 + i, 31, 33), want) << "row " << 17 + i;
    EXPECT_TRUE(s.AllColored(17 + i, 30, 63, 0, 7)) << "row " << 17 + i;
  }
}

// The screen once Print File has closed: the main menu's bar is back at row 9, the status panel's
// File field (columns 11 to 23) is blank, and everything from column 27 on has the plain
// background again, so no box or window is left behind.
void ExpectMainMenuAfterPrintFile(const Scenario& s) {
  EXPECT_EQ(s.ColorAt(9, 4), "7/0");
  EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
  for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
}

TEST(ReviewMenu, BoxReplacesThePrintFileBoxes) {
  Scenario s;
  s.StartUp();
  Press(s, kToReview);
  s.Run();
  const char* rows[] = {"┌────────────┐", "│ Review     │", "├────────────┤", "│ Business   │",
                        "│ Freestyle  │", "│ Personal   │", "│ Software   │", "│ Video      │",
                        "│ ────────── │", "│ Escape     │", "└────────────┘"};
  // The box fills rows 3 to 13 and columns 29 to 42. Its entries stand in rows 6 to 10 and 12,
  // with the separator in row 11; the other tests rely on these row numbers.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s.Text(3 + i, 29, 14), rows[i]) << "row " << 3 + i;
  EXPECT_TRUE(s.AllColored(4, 30, 41, 15, 4));
  EXPECT_EQ(s.ColorAt(6, 30), "7/0");
  // Column 31 holds each entry's first letter, which has a colour of its own. Row 6 is left out
  // because the bar covers it, and row 11 because it is the separator.
  for (int r : {7, 8, 9, 10, 12}) EXPECT_EQ(s.ColorAt(r, 31), "4/7") << r;
  // The dark strip under the box starts one column right of the box's left edge and ends two past
  // its right edge.
  EXPECT_TRUE(s.AllColored(14, 30, 44, 0, 0));
  EXPECT_TRUE(s.AllColored(5, 45, 80, 1, 1));  // the Print File boxes are gone
}

// Keys pressed once the Review menu is open, then the row where the bar should end and the twelve
// characters it should cover, columns 30 to 41.
struct MoveCase {
  const char* name;
  std::vector<Key> keys;
  int row;
  const char* bar;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter. Without it a
// failure would show the struct as raw bytes. The other case types have one for the same reason.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ReviewMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ReviewMoves, BarLandsOnEntry) {
  Scenario s;
  s.StartUp();
  Press(s, kToReview);
  Press(s, GetParam().keys);
  s.Run();
  EXPECT_EQ(s.Text(GetParam().row, 30, 12), GetParam().bar);
  int bars = 0;
  // Counting the barred rows shows that each row the bar left got its normal colours back; looking
  // at the target row alone would miss a second bar.
  for (int r = 6; r <= 12; ++r) bars += s.ColorAt(r, 30) == "7/0";
  EXPECT_EQ(bars, 1);
  EXPECT_EQ(s.ColorAt(GetParam().row, 30), "7/0");
  EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));  // nothing opened
}

// The bar starts on Business, row 6. Up wraps to Escape in row 12, and Down from there returns to
// row 6. Five Downs go through 7, 8, 9 and 10, then jump to 12 over the separator. Letters work in
// either case and the last one wins: v, S, p, f visit rows 10, 9, 8 and 7. A letter only moves the
// bar, so 'e' does not leave, and 'r' matches no entry.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReviewMoves,
    ::testing::Values(MoveCase{"UpWraps", {key::kUp}, 12, " Escape     "},
                      MoveCase{"DownWraps", {key::kUp, key::kDown}, 6, " Business   "},
                      MoveCase{"DownSkipsSeparator",
                               {key::kDown, key::kDown, key::kDown, key::kDown, key::kDown},
                               12,
                               " Escape     "},
                      MoveCase{"HotLetters", {'v', 'S', 'p', 'f'}, 7, " Freestyle  "},
                      MoveCase{"EscapeLetterStays", {'e'}, 12, " Escape     "},
                      MoveCase{"Ignored", {'x', 'r', key::kSpace, key::kRight}, 6, " Business   "}),
    tagger::testing::ByCaseName);

// One record and how it should look. `file` also fixes the kind, and with it the number of fields
// written, so `letter` has to open that same file. Rows not listed in `rows` must be blank.
struct ViewCase {
  const char* name;
  const char* file;  // session file
  Key letter;        // the review menu entry
  Fields fields;
  std::vector<std::string> rows;  // rows 17 on, from column 31
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewRecord : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewRecord, ShownAsItsKindLaysItOut) {
  const ViewCase& c = GetParam();
  Scenario s;
  s.WriteFile(c.file, RecordLine(c.fields, KindOfName(c.file).field_count));
  s.StartUp();
  Press(s, kToReview);
  s.Keys({c.letter, key::kEnter});
  // No key follows the Enter that opens the file, so Run ends with the first record still on the
  // screen.
  s.Run();
  ExpectWindowRows(s, c.rows);
  EXPECT_EQ(s.Text(16, 29, 36),
            "┌─────────────────────────"
            " Review "
            "─┐");
  // The frame takes columns 29 to 54 and a blank column 55, so this is the R of the title.
  EXPECT_EQ(s.ColorAt(16, 56), "15/7");
  EXPECT_EQ(s.Text(22, 29, 36),
            "└────────"
            " Spacebar To View "
            "────────┘");
  // The hint spans columns 38 to 55, so column 40 lies within it.
  EXPECT_EQ(s.ColorAt(22, 40), "15/7");
}

// Fills a Software or Video row whose fields are all empty, so that the rows below keep their
// places.
const char* kDashes = "--------------------------------";

// Business: company, attention, address 1, address 2, city, state, zip.
Fields Business(const char* attn, const char* a1, const char* a2) {
  return {"Acme Tools", attn, a1, a2, "Boulder", "CO", "80301"};
}
// The seventh field stays empty because the viewer has no row for it.
Fields Personal(const char* a1, const char* a2) {
  return {"Jo Smith", a1, a2, "Salem", "OR", "97301", ""};
}
// The order is title, version, serial number, disk title, disk number, total and company. The four
// arguments are the optional fields that decide how rows 18 and 20 read.
Fields Software(const char* ver, const char* sn, const char* num, const char* total) {
  return {"WordMill", ver, sn, "Program Disk", num, total, "Mill Soft"};
}

// Business and Personal close up over empty lines, so the city line moves: with everything
// optional empty it is in row 18, with everything given in the last row used. Freestyle, Software
// and Video keep five fixed rows. The city line is city, comma, blank, state, blank, zip, which
// leaves a comma and two blanks when all three are empty. The version part is twelve characters
// wide: "Ver 2.1" gets five blanks before "SN#", while "Ver 12345678901" loses its last three
// digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ViewRecord,
    ::testing::Values(
        ViewCase{"BusinessAll",
                 "BUSINESS.TMP",
                 'b',
                 Business("Pat", "1 Main St", "Suite 2"),
                 {"Acme Tools", "Attn: Pat", "1 Main St", "Suite 2", "Boulder, CO 80301"}},
        ViewCase{"BusinessNoAddress2",
                 "BUSINESS.TMP",
                 'b',
                 Business("Pat", "1 Main St", ""),
                 {"Acme Tools", "Attn: Pat", "1 Main St", "Boulder, CO 80301"}},
        ViewCase{"BusinessNoAddress1",
                 "BUSINESS.TMP",
                 'b',
                 Business("Pat", "", "Suite 2"),
                 {"Acme Tools", "Attn: Pat", "Suite 2", "Boulder, CO 80301"}},
        ViewCase{"BusinessAttnOnly",
                 "BUSINESS.TMP",
                 'b',
                 Business("Pat", "", ""),
                 {"Acme Tools", "Attn: Pat", "Boulder, CO 80301"}},
        ViewCase{"BusinessNoAttn",
                 "BUSINESS.TMP",
                 'b',
                 Business("", "1 Main St", "Suite 2"),
                 {"Acme Tools", "1 Main St", "Suite 2", "Boulder, CO 80301"}},
        ViewCase{"BusinessAddress1Only",
                 "BUSINESS.TMP",
                 'b',
                 Business("", "1 Main St", ""),
                 {"Acme Tools", "1 Main St", "Boulder, CO 80301"}},
        ViewCase{"BusinessAddress2Only",
                 "BUSINESS.TMP",
                 'b',
                 Business("", "", "Suite 2"),
                 {"Acme Tools", "Suite 2", "Boulder, CO 80301"}},
        ViewCase{"BusinessBare",
                 "BUSINESS.TMP",
                 'b',
                 Business("", "", ""),
                 {"Acme Tools", "Boulder, CO 80301"}},
        ViewCase{"PersonalBoth",
                 "PERSONAL.TMP",
                 'p',
                 Personal("2 Elm Rd", "Apt 3"),
                 {"Jo Smith", "2 Elm Rd", "Apt 3", "Salem, OR 97301"}},
        ViewCase{"PersonalFirst",
                 "PERSONAL.TMP",
                 'p',
                 Personal("2 Elm Rd", ""),
                 {"Jo Smith", "2 Elm Rd", "Salem, OR 97301"}},
        ViewCase{"PersonalSecond",
                 "PERSONAL.TMP",
                 'p',
                 Personal("", "Apt 3"),
                 {"Jo Smith", "Apt 3", "Salem, OR 97301"}},
        ViewCase{"PersonalNeither",
                 "PERSONAL.TMP",
                 'p',
                 Personal("", ""),
                 {"Jo Smith", "Salem, OR 97301"}},
        // The city line is built even from empty fields.
        ViewCase{"PersonalEmptyCityLine",
                 "PERSONAL.TMP",
                 'p',
                 {"Jo", "", "", "", "", "", ""},
                 {"Jo", ",  "}},
        // Empty lines keep their rows.
        ViewCase{"FreestyleGaps",
                 "FREESTYL.TMP",
                 'f',
                 {"", "", "middle", "", "last"},
                 {"", "", "middle", "", "last"}},
        ViewCase{"SoftwareAllGiven",
                 "SOFTWARE.TMP",
                 's',
                 Software("2.1", "A-77", "1", "3"),
                 {"WordMill", "Ver 2.1     SN# A-77", "Program Disk", "Disk 1 of 3", "Mill Soft"}},
        ViewCase{"SoftwareSerialAndNumber",
                 "SOFTWARE.TMP",
                 's',
                 Software("", "A-77", "2", ""),
                 {"WordMill", "SN# A-77", "Program Disk", "Disk 2", "Mill Soft"}},
        ViewCase{"SoftwareVersionAndTotal",
                 "SOFTWARE.TMP",
                 's',
                 Software("2.1", "", "", "4"),
                 {"WordMill", "Ver 2.1", "Program Disk", "Total Disk Set = 4", "Mill Soft"}},
        ViewCase{"SoftwareNone",
                 "SOFTWARE.TMP",
                 's',
                 Software("", "", "", ""),
                 {"WordMill", kDashes, "Program Disk", kDashes, "Mill Soft"}},
        // A long version runs under the serial number, which starts at column 43.
        ViewCase{"SoftwareLongVersion",
                 "SOFTWARE.TMP",
                 's',
                 Software("12345678901", "S", "", ""),
                 {"WordMill", "Ver 12345678SN# S", "Program Disk", kDashes, "Mill Soft"}},
        ViewCase{"VideoOneTitle",
                 "VIDEO.TMP",
                 'v',
                 {"Space Trek", "", "120 min", "PG", "Fine"},
                 {"Space Trek", kDashes, "Length : 120 min", "Rated  : PG", "Comment: Fine"}},
        ViewCase{"VideoTwoTitles",
                 "VIDEO.TMP",
                 'v',
                 {"Space Trek", "The Sequel", "95", "G", ""},
                 {"Space Trek", "The Sequel", "Length : 95", "Rated  : G", "Comment: "}}),
    tagger::testing::ByCaseName);

TEST(ViewSessionFile, OnlySpaceStepsThenBackInTheMenu) {
  Scenario s;
  s.WriteFile("VIDEO.TMP", RecordLine({"First", "", "1", "G", "a"}, 5) +
                               RecordLine({"Second", "", "2", "R", "b"}, 5));
  s.StartUp();
  Press(s, kToReview);
  // The first Enter opens the file; the four keys after it must all leave the first record in
  // place.
  s.Keys({'v', key::kEnter, key::kEnter, 'x', key::kDown, key::kF10});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 31, 6), "First ");
    EXPECT_EQ(s.Text(17, 11, 13), "Video        ");
    EXPECT_EQ(s.ColorAt(17, 11), "0/3");
  });
  s.Keys({key::kSpace});
  s.Then([&] { EXPECT_EQ(s.Text(17, 31, 6), "Second"); });
  // Space on the last record ends the view: the window goes and the File field is cleared, while
  // the Review box above row 15 stays.
  s.Keys({key::kSpace});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
    for (int r = 15; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
    EXPECT_EQ(s.ColorAt(10, 30), "7/0");  // the bar stays on Video
    EXPECT_EQ(s.Text(4, 30, 12), " Review     ");
  });
  // The menu is live again: Video is viewed afresh from its first record.
  s.Keys({key::kEnter});
  s.Run();
  EXPECT_EQ(s.Text(17, 31, 6), "First ");
}

// Esc leaves a long file part way, for the Review menu as it stands after the
// last record; the file is closed, so the next view starts at its first record.
TEST(ViewSessionFile, EscLeavesForTheReviewMenu) {
  Scenario s;
  std::string records;
  // Far more records than the test steps through, so Esc comes with most of the file unread.
  for (int i = 1; i <= 300; ++i)
    records += RecordLine({"Title " + std::to_string(i), "", "", "", ""}, 5);
  s.WriteFile("VIDEO.TMP", records);
  s.StartUp();
  Press(s, kToReview);
  s.Keys({'v', key::kEnter, key::kSpace});
  // The blank after the number matters: without it "Title 20" would pass as well.
  s.Then([&] { EXPECT_EQ(s.Text(17, 31, 8), "Title 2 "); });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
    for (int r = 15; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
    EXPECT_EQ(s.ColorAt(10, 30), "7/0");  // the bar stays on Video
    EXPECT_EQ(s.Text(4, 30, 12), " Review     ");
  });
  // The bar is still on Video, so Enter alone opens the file again.
  s.Keys({key::kEnter});
  s.Then([&] { EXPECT_EQ(s.Text(17, 31, 8), "Title 1 "); });
  // Esc twice more: out of Review, then out of Print File.
  s.Keys({key::kEsc, key::kEsc});
  s.Then([&] { ExpectMainMenuAfterPrintFile(s); });
  s.Run();
}

TEST(ViewSessionFile, EmptyFileShowsNothingToStepThrough) {
  Scenario s;
  // The file exists but holds no record, which is not the missing-file case: no message appears
  // and no key is needed to get back to the menu.
  s.WriteFile("FREESTYL.TMP", "");
  s.StartUp();
  Press(s, kToReview);
  s.Keys({'f', key::kEnter});
  s.Then([&] {
    // The next key already reaches the menu.
    for (int r = 15; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << "row " << r;
    EXPECT_EQ(s.Text(17, 11, 13), std::string(13, ' '));
  });
  s.Keys({key::kDown});
  s.Run();
  // Down moved the bar from Freestyle in row 7 to Personal in row 8, so the key went to the menu
  // and not to a viewer.
  EXPECT_EQ(s.ColorAt(8, 30), "7/0");
}

TEST(ViewSessionFile, ShortLastRecordShowsWithEmptyFields) {
  Scenario s;
  // Two of the seven fields. The other five read as empty, so both address lines drop out and the
  // city line is just its comma and blanks.
  s.WriteFile("BUSINESS.TMP", "\"Only Co\",\"Kim\"\r\n");
  s.StartUp();
  Press(s, kToReview);
  s.Keys({'b', key::kEnter});
  s.Then([&] { ExpectWindowRows(s, {"Only Co", "Attn: Kim", ",  "}); });
  s.Keys({key::kSpace});
  EXPECT_EQ(s.Run(), -1);  // the program goes on, back in the menu
  EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));
  EXPECT_EQ(s.ColorAt(6, 30), "7/0");
}

TEST(ViewSessionFile, MissingFileEndsInTheMainMenu) {
  Scenario s;
  s.StartUp();
  Press(s, kToReview);
  s.Keys({'s', key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 32, 28), "┌──────────────────────────┐");
    EXPECT_EQ(s.Text(18, 32, 28), "│  File Cannot Be Located  │");
    EXPECT_EQ(s.Text(19, 32, 28), "└──────────────────────────┘");
    EXPECT_EQ(s.ColorAt(18, 35), "15/4");
  });
  // The key is used up by the message. After it the program is in the main menu, not in Review,
  // which is why the whole key sequence is pressed again below.
  s.Keys({'x'});  // ends the pause
  s.Then([&] {
    ExpectMainMenuAfterPrintFile(s);
    // Written inside the step, between the two visits: the file has to be missing for the first
    // and present for the second.
    s.WriteFile("SOFTWARE.TMP", RecordLine({"Prog", "", "", "Title", "", "", "Co"}, 7));
  });
  // Review works again afterwards.
  Press(s, kToReview);
  s.Keys({'s', key::kEnter});
  s.Run();
  EXPECT_EQ(s.Text(17, 31, 5), "Prog ");
  EXPECT_EQ(s.Text(17, 11, 13), "Software     ");
}

struct LeaveCase {
  const char* name;
  std::vector<Key> keys;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingReview : public ::testing::TestWithParam<LeaveCase> {};

// Leaving Review by either way also closes Print File, with no stop at its menu.
TEST_P(LeavingReview, EndsPrintFile) {
  Scenario s;
  s.StartUp();
  Press(s, kToReview);
  Press(s, GetParam().keys);
  s.Run();
  ExpectMainMenuAfterPrintFile(s);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingReview,
                         ::testing::Values(LeaveCase{"Esc", {'b', key::kEsc}},
                                           LeaveCase{"Escape", {'e', key::kEnter}}),
                         tagger::testing::ByCaseName);

TEST(ViewSessionFile, CraftedFileStaysInsideItsRows) {
  Scenario s;
  // Gathers 30 control bytes, zero among them, and two more bytes: 32 in all, which fit in the 33
  // text columns. CR and LF are left out because a line end would end the field early.
  std::string controls;
  for (int b = 0; b < 32; ++b)
    if (b != '\r' && b != '\n') controls += static_cast<char>(b);
  controls += "\x7f\xff";
  // Five fields for the five rows: one much wider than the screen, one of terminal sequences that
  // would clear the screen, move the cursor and change the colour if obeyed, the control bytes, a
  // plain letter, and one whose quote is closed only by the line end.
  std::string record = "\"" + std::string(500, 'x') + "\",\"\x1b[2J\x1b[H\x1b[31m\",\"" + controls +
                       "\",\"d\",\"no closing quote\r\n";
  s.WriteFile("FREESTYL.TMP", record);
  s.StartUp();
  Press(s, kToReview);
  // Outside the label window and the status panel's File field, as the Review
  // menu left them: rows 1-15 and 24-25 whole, and the columns beside the panel.
  auto outside = [&s] {
    std::vector<std::string> texts;
    // In rows 16 to 23 just columns 1 and 2 and columns 25 to 28 are taken. Columns 3 to 24 belong
    // to the status panel and the label window starts at column 29, so both may change.
    for (int r = 1; r <= 25; ++r)
      texts.push_back(r >= 16 && r <= 23 ? s.Text(r, 1, 2) + s.Text(r, 25, 4) : s.Row(r));
    return texts;
  };
  std::vector<std::string> before;
  // Taken while the Review menu is showing, before the file is opened; the comparison after Run
  // needs this earlier state.
  s.Then([&] { before = outside(); });
  s.Keys({'f', key::kEnter});
  s.Run();
  // The long field runs over the frame to column 80 and no further: nothing
  // wraps onto another row or shows left of the label window.
  EXPECT_EQ(s.Text(17, 31, 50), std::string(50, 'x'));
  EXPECT_TRUE(s.AllColored(17, 30, 80, 0, 7));
  EXPECT_EQ(outside(), before);
  // Each field keeps its own row; the frame's left side is untouched.
  EXPECT_EQ(s.screen().CellChar(18, 31), 0x1b);
  // The escape byte sits in a cell like any other character, and the rest of its sequence follows
  // as plain text.
  EXPECT_EQ(s.Text(18, 32, 3), "[2J");
  for (int r = 17; r <= 21; ++r) EXPECT_EQ(s.Text(r, 29, 1), "│") << r;
  // Each byte has its own cell, in order from column 31, so none was dropped, expanded or acted
  // upon. The cast makes 0xff compare as 255 where char is signed.
  for (std::size_t i = 0; i < controls.size(); ++i)
    EXPECT_EQ(s.screen().CellChar(19, 31 + static_cast<int>(i)),
              static_cast<unsigned char>(controls[i]))
        << i;
  EXPECT_EQ(s.Text(20, 31, 2), "d ");
  // The line end closed the field and does not show as a character; a blank follows the text.
  EXPECT_EQ(s.Text(21, 31, 17), "no closing quote ");
  for (int r : {24, 25}) EXPECT_TRUE(s.AllColored(r, 1, 80, 1, 1)) << r;
  EXPECT_EQ(s.Row(24), std::string(80, ' '));
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
}

}  // namespace
}  // namespace tagger::testing
