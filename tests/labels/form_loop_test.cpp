// SPDX-License-Identifier: MIT
// What the software, video and freestyle forms share: the missing-field check,
// the answers of the entry loop and the F2/F3 traps around the fields.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

struct Form {
  const char* name;
  std::vector<Key> open;  // from the main menu to the first field
  std::vector<std::string> entry;
  int first_col;  // column of the fields
  const char* master;
};

const Form kSoftware{"Software",
                     {'s', key::kEnter, '5', key::kEnter},
                     {"TAGGER", "1.0", "A123", "Utilities", "2", "5", "Pinewood"},
                     44,
                     "SOFTWARE.DB"};
const Form kVideo{
    "Video", {'v', key::kEnter}, {"Harbour Lights", "", "1 hr", "PG", ""}, 43, "VIDEO.DB"};
const Form kFreestyle{
    "Freestyle", {'f', key::kEnter}, {"one", "two", "", "four", "five"}, 43, "FREESTYL.DB"};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

Scenario& Open(Scenario& s, const Form& form) {
  s.StartUp();
  for (Key k : form.open) s.Keys({k});
  return s;
}

class EntryLoop : public ::testing::TestWithParam<Form> {};

// F3 while a field is edited is dropped: the entry arrives whole.
TEST_P(EntryLoop, TrapsAreOffInTheFieldsAndOnAfterLeaving) {
  const Form& form = GetParam();
  Scenario s;
  Open(s, form).Keys({key::kF3, key::kF2});
  Fill(s, form.entry);
  s.Keys({key::kEnter, key::kEsc, key::kEsc});  // save, no print, Exit
  s.Keys({key::kF3});
  EXPECT_EQ(s.Run(), -1);
  std::string record;
  for (const std::string& v : form.entry) record += (record.empty() ? "\"" : ",\"") + v + "\"";
  EXPECT_EQ(s.File(form.master), record + "\r\n");
  EXPECT_EQ(s.Text(20, 11, 12), "1 Inch      ");  // the size change runs at the menu
  EXPECT_EQ(s.ColorAt(20, 11), "0/7");
}

TEST_P(EntryLoop, ReviseYesEditsTheSameEntryAgain) {
  const Form& form = GetParam();
  Scenario s;
  Open(s, form);
  Fill(s, form.entry).Keys({key::kEnter, key::kEsc, key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(4, form.first_col, static_cast<int>(form.entry[0].size())), form.entry[0]);
  EXPECT_EQ(s.Text(12, 31, 45), std::string(45, ' '));
  EXPECT_EQ(s.Text(17, 31, 32), std::string(32, ' '));  // the preview is emptied
  EXPECT_EQ(s.screen().CursorRow(), 4);
  EXPECT_EQ(s.screen().CursorCol(), form.first_col);
  EXPECT_TRUE(s.screen().CursorVisible());
}

TEST_P(EntryLoop, ReviseNoStartsAFreshEntry) {
  const Form& form = GetParam();
  Scenario s;
  Open(s, form);
  Fill(s, form.entry).Keys({key::kEnter, key::kEsc, 'n', key::kEnter});
  EXPECT_EQ(s.Run(), -1);
  for (std::size_t i = 0; i < form.entry.size(); ++i) {
    const int width = static_cast<int>(form.entry[i].size());
    EXPECT_EQ(s.Text(4 + static_cast<int>(i), form.first_col, width), std::string(width, ' ')) << i;
  }
  EXPECT_TRUE(s.AllColored(17, 27, 80, 1, 1));  // the lower work area is cleared
  EXPECT_EQ(s.screen().CursorRow(), 4);
  EXPECT_EQ(s.screen().CursorCol(), form.first_col);
}

INSTANTIATE_TEST_SUITE_P(Forms, EntryLoop, ::testing::Values(kSoftware, kVideo, kFreestyle),
                         tagger::testing::ByCaseName);

struct MissingCase {
  const char* name;
  Form form;
  std::vector<std::string> entry;
  std::string message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingFields : public ::testing::TestWithParam<MissingCase> {};

// The message, one beep however many are missing, and the cursor back on the
// first field with every typed value still shown.
TEST_P(MissingFields, MessageThenTheFieldsAgain) {
  const MissingCase& c = GetParam();
  Scenario s;
  Open(s, c.form);
  Fill(s, c.entry);
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.Text(12, 31, static_cast<int>(c.message.size())), c.message);
  EXPECT_EQ(s.ColorAt(12, 31), "0/3");
  // Only the message is written: the rest of the prompt line is as it was.
  EXPECT_EQ(s.ColorAt(12, 31 + static_cast<int>(c.message.size())), "15/3");
  EXPECT_EQ(s.terminal().beeps(), 1);
  EXPECT_EQ(s.Text(5, c.form.first_col, static_cast<int>(c.entry[1].size())), c.entry[1]);
  EXPECT_EQ(s.screen().CursorRow(), 4);
  EXPECT_EQ(s.screen().CursorCol(), c.form.first_col);
  EXPECT_FALSE(s.Exists(c.form.master));
}

const std::string kSoftwareMissing = "Missing: Program, Disk Title, or Company";

INSTANTIATE_TEST_SUITE_P(
    Forms, MissingFields,
    ::testing::Values(
        MissingCase{"SoftwareProgram",
                    kSoftware,
                    {"", "1.0", "", "Utilities", "", "", "Pinewood"},
                    kSoftwareMissing},
        MissingCase{"SoftwareDiskTitle",
                    kSoftware,
                    {"P", "1.0", "", "", "", "", "Pinewood"},
                    kSoftwareMissing},
        MissingCase{
            "SoftwareCompany", kSoftware, {"P", "1.0", "", "T", "", "", ""}, kSoftwareMissing},
        MissingCase{
            "SoftwareAllThree", kSoftware, {"", "1.0", "", "", "", "", ""}, kSoftwareMissing},
        MissingCase{"VideoTitle", kVideo, {"", "Part Two", "", "", ""}, "Missing: Title"}),
    tagger::testing::ByCaseName);

// The values left on the screen are kept by Enter: filling in the missing field
// is enough.
TEST(MissingFields, FillingTheMissingFieldCompletesTheEntry) {
  Scenario s;
  Open(s, kSoftware);
  Fill(s, {"", "1.0", "A123", "Utilities", "2", "5", "Pinewood"});
  Fill(s, {"TAGGER", "", "", "", "", "", ""}).Keys({key::kEnter, key::kEsc, key::kEsc});
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.File("SOFTWARE.DB"),
            "\"TAGGER\",\"1.0\",\"A123\",\"Utilities\",\"2\",\"5\",\"Pinewood\"\r\n");
}

}  // namespace
}  // namespace tagger::testing
