// SPDX-License-Identifier: MIT
// The field editor on a screen of cells with scripted keys, and the number check.
#include "input/field_editor.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/app_rig.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

constexpr int kRow = 5, kCol = 10;

struct EditCase {
  const char* name;
  std::string shown;  // what the field's cells show when it starts
  int width;
  std::vector<Key> keys;
  std::string text;   // the field's text, returned
  // A cell emptied by Esc or Backspace holds code 0, not a blank. Such values need the s suffix,
  // because a plain literal would end at its first zero.
  std::string cells;  // the field's cells afterwards
  // In every case this is the length of the text, but at most width - 1: JOHN SMITH in 14 columns
  // gives 10, while JELLO fills its 5 columns and gives 4.
  int cursor;         // cursor column afterwards, counted from the field's first column
  // Esc hides the cursor, and typing a character shows it again; Enter or Backspace after Esc
  // leaves it hidden.
  bool visible;
  // Backspace beeps when the field holds no text. At the first column of a field with text it does
  // nothing and is silent.
  int beeps;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditFieldTest : public ::testing::TestWithParam<EditCase> {
 protected:
  // Must stay first: the references below bind to its members.
  AppRig rig{PortTable{}, "."};
  Screen& screen = rig.scr;
  ScriptedTerminal& terminal = rig.script;
  App& app = rig.app;
};

TEST_P(EditFieldTest, Edits) {
  const EditCase& c = GetParam();
  screen.Color(0, 3);
  screen.Put(kRow, kCol, c.shown);
  // The current colours now differ from the field's, so the 0 and 3 expected afterwards show that
  // the editor takes its colours from the field's own cells.
  screen.Color(7, 0);
  screen.Put(kRow, kCol + c.width, "|");  // the cell after the field is never touched
  for (Key k : c.keys) terminal.Push(k);

  EXPECT_EQ(EditField(app, kRow, kCol, c.width), c.text);
  std::string cells;
  for (int col = kCol; col < kCol + c.width; ++col)
    cells += static_cast<char>(screen.CellChar(kRow, col));
  EXPECT_EQ(cells, c.cells);
  EXPECT_EQ(screen.CellChar(kRow, kCol + c.width), '|');
  EXPECT_EQ(screen.CursorRow(), kRow);
  EXPECT_EQ(screen.CursorCol(), kCol + c.cursor);
  EXPECT_EQ(screen.CursorVisible(), c.visible);
  EXPECT_EQ(terminal.beeps(), c.beeps);
  EXPECT_EQ(screen.Fg(), 0);
  EXPECT_EQ(screen.Bg(), 3);
  EXPECT_EQ(screen.At(kRow, kCol).bg, 3);
  EXPECT_TRUE(terminal.Empty());  // every key was read: none ended the field early
}

using std::string_literals::operator""s;
const Key E = key::kEnter, BS = key::kBackspace, ESC = key::kEsc;

INSTANTIATE_TEST_SUITE_P(
    Cases, EditFieldTest,
    ::testing::Values(
        EditCase{"ShownTextIsTheStart",
                 "JOHN SMITH    ",
                 14,
                 {E},
                 "JOHN SMITH",
                 "JOHN SMITH    ",
                 10,
                 true,
                 0},
        EditCase{
            "TypingReplacesFromTheStart", "HELLO", 5, {'J', E}, "JELLO", "JELLO", 5 - 1, true, 0},
        EditCase{"EraseCharactersAreNotText", "AB\0\0 "s, 5, {E}, "AB", "AB\0\0 "s, 2, true, 0},
        EditCase{"LastColumnIsOvertyped", "  ", 2, {'A', 'B', 'C', E}, "AC", "AC", 1, true, 0},
        EditCase{"BackspaceOnEmptyBeeps", "   ", 3, {BS, E}, "", "   ", 0, true, 1},
        EditCase{
            "BackspaceOnFirstColumnDoesNothing", "AB   ", 5, {BS, E}, "AB", "AB   ", 2, true, 0},
        EditCase{"BackspaceOnFullFieldPullsLastLeft",
                 "  ",
                 2,
                 {'A', 'B', BS, E},
                 "B",
                 "B\0"s,
                 1,
                 true,
                 0},
        EditCase{"BackspaceClosesUp", "ABCD  ", 6, {'X', BS, E}, "BCD", "BCD\0  "s, 3, true, 0},
        EditCase{
            "BackspaceAfterTyping", "    ", 4, {'A', 'B', 'C', BS, E}, "AB", "AB\0 "s, 2, true, 0},
        EditCase{"EscThenEnterHidesCursor", "TEXT", 4, {ESC, E}, "", "\0\0\0\0"s, 0, false, 0},
        EditCase{"EscThenBackspaceBeeps", "TEXT", 4, {ESC, BS, E}, "", "\0\0\0\0"s, 0, false, 1},
        EditCase{
            "TypingAfterEscShowsCursor", "TEXT", 4, {ESC, 'a', E}, "a", "a\0\0\0"s, 1, true, 0},
        EditCase{"TypedBlanksAreKept", "     ", 5, {'A', 'B', ' ', E}, "AB ", "AB   ", 3, true, 0},
        EditCase{"CaseIsKept", "   ", 3, {'a', 'B', 'c', E}, "aBc", "aBc", 2, true, 0},
        EditCase{"TabEndsField", "   ", 3, {'A', key::kTab}, "A", "A  ", 1, true, 0},
        EditCase{"CtrlAEndsField", "   ", 3, {'A', 1}, "A", "A  ", 1, true, 0},
        EditCase{"UnitSeparatorEndsField", "   ", 3, {31}, "", "   ", 0, true, 0},
        EditCase{"RefusedKeysAreIgnored",
                 "    ",
                 4,
                 {'A', key::kLeft, key::kRight, key::kHome, key::kEnd, key::kIns, key::kDel,
                  key::kF1, key::kF10, '"', 'B', E},
                 "AB",
                 "AB  ",
                 2,
                 true,
                 0},
        // Code page 437's letters are its bytes (é 130, ü 129, ß 225, £ 156);
        // a character it lacks is refused with a beep each time.
        EditCase{"CodePageLettersAreTheirBytes",
                 "      ",
                 6,
                 {130, key::kNoCharacter, 129, 225, 156, key::kNoCharacter, 255, E},
                 "\x82\x81\xe1\x9c\xff",
                 "\x82\x81\xe1\x9c\xff ",
                 5,
                 true,
                 2},
        EditCase{"Code127IsTyped", "  ", 2, {127, E}, "\x7f", "\x7f ", 1, true, 0}),
    tagger::testing::ByCaseName);

struct NumberCase {
  const char* text;
  // In these cases 0 means refused, -3 a whole value up to 32768, -2 a larger whole value and -1 a
  // value with a fraction. Empty text also gives -1.
  int kind;
  // The characters accepted before the check ended, with refused ones left out: "1+2" gives "12",
  // and "1E.5" gives "1E5" although both are refused.
  const char* number_text;
  // The same as number_text, except when the first character is refused: then number_text is empty
  // and the field stays as typed.
  const char* field_text;  // the field text afterwards
};

TEST(CheckNumber, Classifies) {
  const NumberCase cases[] = {
      {"12", -3, "12", "12"},
      {"1.5", -1, "1.5", "1.5"},
      {"5 ", -3, "5", "5"},
      {" 5", 0, "", " 5"},  // a blank first is not a number
      {"1.2.", 0, "1.2", "1.2"},
      {"1A", -3, "1A", "1A"},  // value 1
      {".", -3, ".", "."},     // value 0
      {"", -1, "", ""},
      {"1E5", -2, "1E5", "1E5"},
      {"1E+2", -3, "1E+2", "1E+2"},
      {"1E40", 0, "1E40", "1E40"},
      {"1E37", -2, "1E37", "1E37"},
      {"1E-37", -1, "1E-37", "1E-37"},
      {"1E-38", 0, "1E-38", "1E-38"},
      {"1E5E", 0, "1E5", "1E5"},  // a second exponent
      {"1E.5", 0, "1E5", "1E5"},  // a point after the exponent
      {"1+2", 0, "12", "12"},     // a sign not after the exponent
      {"1e5", -3, "1e5", "1e5"},  // lower case e is a letter: value 1
      {"00", -3, "00", "00"},
      {".5", -1, ".5", ".5"},
      {"32768", -3, "32768", "32768"},
      {"32769", -2, "32769", "32769"},
      {"A1", 0, "", "A1"},
      {"-1", 0, "", "-1"},
  };
  for (const NumberCase& c : cases) {
    const NumberCheck n = CheckNumber(c.text);
    EXPECT_EQ(n.kind, c.kind) << '"' << c.text << '"';
    EXPECT_EQ(n.text, c.number_text) << '"' << c.text << '"';
    EXPECT_EQ(n.field, c.field_text) << '"' << c.text << '"';
  }
}

// Values beyond single precision read as infinite, values too small for it as 0,
// however far out of range the text is.
TEST(NumberValue, OutOfRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string text;
    float value;
  } cases[] = {
      {"1E39", inf},      {"1E400", inf},
      {"-1E400", -inf},   {"1E99999999999999999999", inf},
      {"1E-46", 0.0f},    {"1E-400", 0.0f},
      {"-1E-400", -0.0f}, {"0E99999", 0.0f},
      {"12.5E1", 125.0f}, {std::string(400, '9') + "A", inf},
  };
  // Equal infinities compare equal, and so do 0 and -0, so the sign of a zero result is not tested
  // here.
  for (const auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tagger::testing
