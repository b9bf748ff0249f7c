// SPDX-License-Identifier: MIT
// Address labels typed through the whole program: the choice box, the forms, the
// prompts, the copy dialog, the record files and the printer output.
#include <gtest/gtest.h>

#include <vector>

#include "support/case_name.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

const Key Enter = key::kEnter, Esc = key::kEsc;

// Types each text into the next field and ends it with Enter.
Scenario& Fill(Scenario& s, std::initializer_list<std::string_view> fields) {
  // An empty text sends Enter alone, which keeps whatever the field already shows. The tests that
  // edit an entry again rely on this.
  for (auto f : fields) s.Type(f).Keys({Enter});
  return s;
}

// Builds the expected printer output. A blank line is one space before "\r\n", not an empty line,
// and the texts and blanks of a label body here add up to six lines.
std::string Lines(std::initializer_list<std::string> lines, int blanks) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  for (int i = 0; i < blanks; ++i) out += " \r\n";
  return out;
}

// The text must not be longer than width: the subtraction is unsigned and would wrap round to a
// huge count.
std::string Pad(std::string_view s, std::size_t width) {
  return std::string(s) + std::string(width - s.size(), ' ');
}

// Zero gives an empty string, which the copy counts of 0 depend on.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Seven values in the order of the form's fields. The empty fourth one tests that a blank address
// line leaves no gap on the label.
const std::initializer_list<std::string_view> kBusiness = {
    "ACME, Inc.", "R. Runner", "1 Desert Rd", "", "Mesa", "AZ", "85201"};
const std::string kBusinessRecord =
    "\"ACME, Inc.\",\"R. Runner\",\"1 Desert Rd\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n";
// The attention line gains "Attn: ", the empty line is dropped, and city, state and zip share one
// line. That makes four lines, so two blanks fill the label up to six.
const std::string kBusinessBody =
    Lines({"ACME, Inc.", "Attn: R. Runner", "1 Desert Rd", "Mesa, AZ 85201"}, 2);

// The personal form has six fields, as it lacks the attention line. The empty second value is
// dropped in print, leaving three lines and three blanks.
const std::initializer_list<std::string_view> kPersonal = {"Jane Q. Public", "",   "Apt 3",
                                                           "Springfield",    "IL", "62701"};
const std::string kPersonalRecord =
    "\"Jane Q. Public\",\"\",\"Apt 3\",\"Springfield\",\"IL\",\"62701\"\r\n";
const std::string kPersonalBody = Lines({"Jane Q. Public", "Apt 3", "Springfield, IL 62701"}, 3);

struct SizeCase {
  const char* name;
  Key key;  // in the start-up size dialog
  const char* size;
  // Blank lines sent after the six-line body to reach the next label: 0, 3 and 12 make labels of
  // 6, 9 and 18 lines.
  int feed;
};

// GoogleTest finds this overload by its argument's type and names a failing case with it instead
// of dumping the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class BothKindsInEverySize : public ::testing::TestWithParam<SizeCase> {};

// Saves and prints a business and then a personal entry in one run, so the second also shows that
// the first left nothing behind in the form, the files or the output.
TEST_P(BothKindsInEverySize, RecordsAndPrinterOutput) {
  const SizeCase& c = GetParam();
  Scenario s;
  // The start-up dialogs are answered by hand here, not through StartUp, because the size is what
  // varies.
  s.Keys({Esc, Enter, c.key, Enter});
  s.Keys({'a', Enter, 'b', Enter});
  Fill(s, kBusiness);
  // The keys and checks are queued and played by Run in this order. The lambdas capture by
  // reference, so what they use must live until Run returns.
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 11, 13), "Address  (B) ");
    EXPECT_EQ(s.Text(12, 31, 45), "Save This Entry?      Yes    No    Exit      ");
    const char* preview[] = {"ACME, Inc.", "Attn: R. Runner", "1 Desert Rd", "Mesa, AZ 85201", ""};
    // The preview is indented by one cell, and its fifth row must be blank because the label has
    // four lines of text.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Text(17 + i, 30, 34), " " + Pad(preview[i], 33));
    EXPECT_EQ(s.ColorAt(17, 31), "0/7");
    EXPECT_EQ(s.Text(17, 69, 8), "│ Nrml │");
  });
  // Enter accepts Yes at the save question and again at the print question; then comes the number
  // of copies.
  s.Keys({Enter, Enter}).Type("3").Keys({Enter});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?");
    EXPECT_EQ(s.Text(21, 10, 3), "   ");
    EXPECT_EQ(s.Text(21, 19, 3), "   ");
    // The feed follows each copy, not the whole job: with a feed of 3, three copies make 3 x (6 +
    // 3) = 27 lines.
    EXPECT_EQ(s.Printed(), Times(kBusinessBody + Lines({}, c.feed), 3));
  });
  s.Keys({Esc});
  s.Keys({'a', Enter, 'p', Enter});
  Fill(s, kPersonal);
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 11, 13), "Address  (P) ");
    EXPECT_EQ(s.Text(19, 31, 22), "Springfield, IL 62701 ");
  });
  s.Keys({Enter, Enter}).Type("3").Keys({Enter, Esc});
  s.Run();

  // Three copies still leave one record, and the .DB and .TMP files receive the same one.
  EXPECT_EQ(s.File("BUSINESS.DB"), kBusinessRecord);
  EXPECT_EQ(s.File("BUSINESS.TMP"), kBusinessRecord);
  EXPECT_EQ(s.File("PERSONAL.DB"), kPersonalRecord);
  EXPECT_EQ(s.File("PERSONAL.TMP"), kPersonalRecord);
  EXPECT_EQ(s.Printed(), Times(kBusinessBody + Lines({}, c.feed), 3) +
                             Times(kPersonalBody + Lines({}, c.feed), 3));
  EXPECT_EQ(s.Text(20, 11, 10), Pad(c.size, 10));
  EXPECT_EQ(s.ColorAt(4, 4), "7/0");  // back in the main menu on Address
}

INSTANTIATE_TEST_SUITE_P(Sizes, BothKindsInEverySize,
                         ::testing::Values(SizeCase{"OneInch", 'a', "1 Inch", 0},
                                           SizeCase{"OneAndAHalfInch", 'b', "1-1/2 Inch", 3},
                                           SizeCase{"TwoAndThreeQuarterInch", 'c', "2-3/4 Inch",
                                                    12}),
                         tagger::testing::ByCaseName);

TEST(AddressEntry, ChoiceBoxMovesWithoutStartingAndEscLeaves) {
  Scenario s;
  s.StartUp().Keys({'a', Enter});
  s.Then([&] {
    EXPECT_EQ(s.Text(5, 41, 24), "┌──────────────────────┐");
    EXPECT_EQ(s.Text(6, 41, 24), "│ Personal             │");
    // The row below the box is its shadow: blanks coloured 0 on 0, running past the box's right
    // edge in column 64.
    EXPECT_EQ(s.Text(9, 42, 25), std::string(25, ' '));
    EXPECT_EQ(s.ColorAt(9, 66), "0/0");
    // Column 42 lies in the bar and so tells which entry is chosen. Column 43 holds the first
    // letter, which is 4 on 7 in the entry that is not chosen.
    EXPECT_EQ(s.ColorAt(6, 42), "7/0");
    EXPECT_EQ(s.ColorAt(7, 43), "4/7");
  });
  // A letter moves the bar but opens nothing; that takes Enter.
  s.Keys({'b'});
  s.Then([&] {
    EXPECT_EQ(s.ColorAt(7, 42), "7/0");
    EXPECT_EQ(s.ColorAt(6, 43), "4/7");
    EXPECT_EQ(s.ColorAt(6, 44), "0/7");
  });
  // Up and Down go from one entry to the other, round the ends.
  s.Keys({key::kDown});
  s.Then([&] { EXPECT_EQ(s.ColorAt(6, 42), "7/0"); });
  s.Keys({key::kUp});
  s.Then([&] { EXPECT_EQ(s.ColorAt(7, 42), "7/0"); });
  // The capital letter works like the small one and brings the bar back to Personal; 'x' and F1
  // then leave it there.
  s.Keys({'P', 'x', key::kF1});
  s.Then([&] { EXPECT_EQ(s.ColorAt(6, 42), "7/0"); });
  s.Keys({Esc});
  s.Run();
  for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << r;
  EXPECT_EQ(s.ColorAt(4, 4), "7/0");
  // Looking through the choice box must not create a record file.
  EXPECT_FALSE(s.Exists("PERSONAL.DB"));
  EXPECT_FALSE(s.Exists("BUSINESS.DB"));
}

TEST(AddressEntry, FormsAndTheirFields) {
  Scenario s;
  // The second Enter takes Personal, where the bar starts.
  s.StartUp().Keys({'a', Enter, Enter});
  s.Then([&] {
    EXPECT_EQ(s.Text(4, 31, 44), "Name      ►                                :");
    EXPECT_EQ(s.Text(9, 31, 19), "Zip       ►       :");
    EXPECT_TRUE(s.AllColored(10, 30, 75, 3, 3));  // the choice box is gone
    EXPECT_EQ(s.ColorAt(4, 31), "0/3");
    EXPECT_TRUE(s.screen().CursorVisible());
    EXPECT_EQ(s.screen().CursorRow(), 4);
    EXPECT_EQ(s.screen().CursorCol(), 43);
  });
  s.Keys({Esc});  // in a field Esc only empties it
  Fill(s, {"J", "", "", "T", "ZZ", "1"});
  s.Keys({Esc, 'a', Enter, 'b', Enter});  // Esc at the save question leaves the form
  s.Then([&] {
    EXPECT_EQ(s.Text(5, 31, 38), "Attention ►                          :");
    EXPECT_EQ(s.Text(10, 31, 19), "Zip       ►       :");
    EXPECT_EQ(s.Text(4, 42, 33), std::string(32, ' ') + ":");  // the old name is gone
  });
  Fill(s, {"ACME", "", "", "", "Mesa", "AZ", "85201"});
  // Yes to saving, No to printing, then Esc at the revise question to leave.
  s.Keys({Enter, 'n', Enter, Esc});
  s.Run();
  EXPECT_EQ(s.File("PERSONAL.DB"), "");
  EXPECT_EQ(s.File("BUSINESS.DB"), "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n");
  EXPECT_EQ(s.Printed(), "");
}

TEST(AddressEntry, MissingFieldKeepsTheTypedValues) {
  Scenario s;
  s.StartUp().Keys({'a', Enter, 'b', Enter});
  // City, the fifth field, is left empty, which is enough to have the entry refused.
  Fill(s, {"ACME", "", "", "", "", "AZ", "85201"});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 41), "Missing: Company, City, State or Zip Code");
    EXPECT_EQ(s.terminal().beeps(), 1);
    EXPECT_EQ(s.screen().CursorRow(), 4);
    EXPECT_EQ(s.screen().CursorCol(), 43);
    EXPECT_EQ(s.Text(9, 43, 2), "AZ");
  });
  // Just the city is typed; the empty texts keep the values already shown. The saved record proves
  // that the refused entry was not cleared.
  Fill(s, {"", "", "", "", "Mesa", "", ""});
  s.Then([&] { EXPECT_EQ(s.Text(12, 31, 16), "Save This Entry?"); });
  s.Keys({Enter, 'n', Enter, Esc});
  s.Run();
  EXPECT_EQ(s.File("BUSINESS.DB"), "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n");
}

TEST(AddressEntry, TrapsAreOffInFieldsAndCopiesOnAtQuestions) {
  Scenario s;
  s.StartUp().Keys({'a', Enter, 'b', Enter});
  // F2 and F3 come in the middle of the word. Had either opened a dialog, "ME" would have gone
  // there and the name would not read "ACME".
  s.Type("AC").Keys({key::kF2, key::kF3}).Type("ME").Keys({Enter});
  Fill(s, {"", "", "", "Mesa", "AZ", "85201"});
  // F3 in the count field and F2, F3 while the copies print do nothing.
  s.Keys({Enter, Enter, key::kF3}).Type("2").Keys({Enter, key::kF2, key::kF3});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?");
    EXPECT_EQ(s.Text(19, 11, 5), "LPT1 ");
    EXPECT_EQ(s.Text(20, 11, 10), "1 Inch    ");
  });
  // At the revise question F3 changes the size; Yes edits the same entry again.
  s.Keys({key::kF3, key::kDown, Enter});
  s.Then([&] { EXPECT_EQ(s.Text(20, 11, 10), "1-1/2 Inch"); });
  s.Keys({Enter});
  s.Then([&] {
    EXPECT_EQ(s.Text(4, 43, 5), "ACME ");
    EXPECT_EQ(s.Text(17, 31, 4), "    ");  // the preview is emptied
  });
  // Seven Enters keep the seven fields as they are, so the second record must equal the first.
  Fill(s, {"", "", "", "", "", "", ""});
  s.Keys({Enter, Enter}).Type("1").Keys({Enter, Esc});
  s.Run();
  const std::string record = "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n";
  // Saving a revised entry appends a record and does not replace the earlier one.
  EXPECT_EQ(s.File("BUSINESS.DB"), record + record);
  const std::string body = Lines({"ACME", "Mesa, AZ 85201"}, 4);
  // Two copies at 1 inch and one at 1-1/2 inches: 6 + 6 + 9 lines, where the last three are the
  // feed of the larger size.
  EXPECT_EQ(s.Printed(), body + body + body + Lines({}, 3));
}

TEST(AddressEntry, NoAtReviseStartsAFreshEntry) {
  Scenario s;
  s.StartUp().Keys({'a', Enter, Enter});
  Fill(s, {"Ann", "", "", "Town", "ZZ", "00001"});
  // Yes to saving, No to printing and No to revising, which opens an empty form instead of the
  // entry just typed.
  s.Keys({Enter, 'n', Enter, 'n', Enter});
  s.Then([&] {
    EXPECT_EQ(s.Text(4, 43, 30), std::string(30, ' '));
    EXPECT_EQ(s.Text(7, 43, 20), std::string(20, ' '));
    // The preview area is wiped as well, back to the plain background.
    for (int r = 15; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << r;
  });
  Fill(s, {"Bob", "", "", "City", "YY", "00002"});
  s.Keys({Enter, 'n', Enter, Esc});
  s.Run();
  EXPECT_EQ(s.File("PERSONAL.DB"),
            "\"Ann\",\"\",\"\",\"Town\",\"ZZ\",\"00001\"\r\n"
            "\"Bob\",\"\",\"\",\"City\",\"YY\",\"00002\"\r\n");
  EXPECT_EQ(s.File("PERSONAL.TMP"), s.File("PERSONAL.DB"));
}

struct PromptCase {
  const char* name;
  std::vector<Key> keys;  // from the save question on
  bool saved;
  const char* prompt;  // the prompt line afterwards; nullptr: back in the main menu
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class Prompts : public ::testing::TestWithParam<PromptCase> {};

// Run returns when the keys are used up and leaves the screen as it was then, so the prompt still
// showing tells where the answers led.
TEST_P(Prompts, Answer) {
  const PromptCase& c = GetParam();
  Scenario s;
  s.StartUp().Keys({'a', Enter, Enter});
  Fill(s, {"Ann", "", "", "Town", "ZZ", "00001"});
  for (Key k : c.keys) s.Keys({k});
  s.Run();
  EXPECT_EQ(s.File("PERSONAL.DB"),
            c.saved ? "\"Ann\",\"\",\"\",\"Town\",\"ZZ\",\"00001\"\r\n" : "");
  EXPECT_EQ(s.File("PERSONAL.TMP"), s.File("PERSONAL.DB"));
  if (c.prompt) {
    EXPECT_EQ(s.Text(12, 31, 18), c.prompt);
  } else {
    for (int r = 3; r <= 23; ++r) EXPECT_TRUE(s.AllColored(r, 27, 80, 1, 1)) << r;
    EXPECT_EQ(s.ColorAt(4, 4), "7/0");
  }
  EXPECT_EQ(s.Printed(), "");
}

const Key L = key::kLeft, R = key::kRight;
// The save question starts on Yes and wraps: Left goes straight to Exit, and three Rights pass No
// and Exit back to Yes. The print question has just two answers, so 'e' does nothing and two Lefts
// return to Yes, which asks for the copies.
INSTANTIATE_TEST_SUITE_P(
    Keys, Prompts,
    ::testing::Values(
        PromptCase{"SaveEsc", {Esc}, false, nullptr},
        PromptCase{"SaveExitHotLetterOnlyMoves", {'e'}, false, "Save This Entry?  "},
        PromptCase{"SaveExit", {'E', Enter}, false, nullptr},
        PromptCase{"SaveLeftIsExit", {L, Enter}, false, nullptr},
        PromptCase{"SaveRightWrapsToYes", {R, R, R, Enter}, true, "Print Label Now?  "},
        PromptCase{"SaveNoSkipsPrinting", {R, Enter}, false, "Revise This Entry?"},
        PromptCase{"PrintEscIsNo", {Enter, Esc}, true, "Revise This Entry?"},
        PromptCase{"PrintRightIsNo", {Enter, R, Enter}, true, "Revise This Entry?"},
        PromptCase{"PrintHasNoExit", {Enter, 'e', L, L, Enter}, true, "How Many Copies? ["},
        PromptCase{
            "ReviseYesBlanksPromptLine", {Enter, 'n', Enter, Enter}, true, "                  "},
        PromptCase{"ReviseEsc", {Enter, 'n', Enter, Esc}, true, nullptr},
        PromptCase{"ReviseLeftIsExit", {Enter, 'n', Enter, L, Enter}, true, nullptr}),
    tagger::testing::ByCaseName);

TEST(Prompts, BarAndHotLetterColours) {
  Scenario s;
  s.StartUp().Keys({'a', Enter, Enter});
  Fill(s, {"Ann", "", "", "Town", "ZZ", "00001"});
  // Yes starts in column 53, No in 60 and Exit in 66. The bar covers two cells on either side of
  // its word, here columns 51 to 57, and the first letters of the other answers stand out in 15 on
  // 3.
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 51, 7), "  Yes  ");
    EXPECT_EQ(s.ColorAt(12, 51), "0/7");
    EXPECT_EQ(s.ColorAt(12, 60), "15/3");
    EXPECT_EQ(s.ColorAt(12, 66), "15/3");
    EXPECT_EQ(s.ColorAt(12, 61), "0/3");
  });
  s.Keys({key::kRight});
  // The bar now covers columns 58 to 63 around No. Yes gets its plain colours back, with its first
  // letter bright again, and its text is unchanged.
  s.Then([&] {
    EXPECT_EQ(s.ColorAt(12, 58), "0/7");
    EXPECT_EQ(s.ColorAt(12, 63), "0/7");
    EXPECT_EQ(s.ColorAt(12, 51), "0/3");
    EXPECT_EQ(s.ColorAt(12, 53), "15/3");
    EXPECT_EQ(s.Text(12, 51, 7), "  Yes  ");
  });
  s.Run();
}

struct CountCase {
  const char* name;
  std::vector<Key> keys;  // typed at "How Many Copies?"
  int copies;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CopyCount : public ::testing::TestWithParam<CountCase> {};

// The script ends at the revise question whatever the count was, so a count of 0 is seen to go on
// without printing and not to ask again.
TEST_P(CopyCount, Prints) {
  Scenario s;
  s.StartUp().Keys({'a', Enter, Enter});
  Fill(s, {"Ann", "", "", "Town", "ZZ", "00001"});
  s.Keys({Enter, Enter});
  for (Key k : GetParam().keys) s.Keys({k});
  s.Then([&] { EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?"); });
  s.Run();
  EXPECT_EQ(s.Printed(), Times(Lines({"Ann", "Town, ZZ 00001"}, 4), GetParam().copies));
}

// A lone point counts as 0 and half a copy prints a whole one. "2x" is read up to the letter, as
// 2, while a blank or a letter in front makes the text no number and brings the question back. So
// does an empty field, also when Esc has just emptied it: the 9 is gone and the 1 typed next is
// what counts.
INSTANTIATE_TEST_SUITE_P(
    Counts, CopyCount,
    ::testing::Values(
        CountCase{"Zero", {'0', Enter}, 0}, CountCase{"ZeroZero", {'0', '0', Enter}, 0},
        CountCase{"LonePoint", {'.', Enter}, 0}, CountCase{"Half", {'.', '5', Enter}, 1},
        CountCase{"Twelve", {'1', '2', Enter}, 12},
        CountCase{"DigitThenLetter", {'2', 'x', Enter}, 2},
        CountCase{"BlankFirstAsksAgain", {' ', '1', Enter, '2', Enter}, 2},
        CountCase{"LetterFirstAsksAgain", {'x', Enter, '1', Enter}, 1},
        CountCase{"EmptyAsksAgain", {Enter, '1', Enter}, 1},
        CountCase{"EscEmptiesTheCount", {'9', Esc, Enter, '1', Enter}, 1},
        CountCase{"ArrowsAndFunctionKeysIgnored", {key::kF2, key::kUp, '1', key::kF3, Enter}, 1}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing
