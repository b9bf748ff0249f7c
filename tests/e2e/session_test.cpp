// SPDX-License-Identifier: MIT
// A whole session in the real binary, as a new user would go through it: one
// label of every kind typed, saved and left; two copies of one printed; the
// session files deleted on the way out. Afterwards the master files hold
// exactly the records typed and the printer exactly the two copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

namespace fs = std::filesystem;

struct Label {
  const char* what;
  const char* item;    // the main menu's hot letter
  int bar_row;         // where the main menu's bar is for it
  const char* choice;  // the key taken in the kind's choice box, or ""
  const char* form;    // a caption the form shows
  std::vector<std::string> typed;
  const char* master;
  std::string record;
  int copies;  // 0: "Print Label Now?" answered No
};

// Lines with CR LF after each.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A label of a 3 1/2 inch diskette: always the 18-line wide layout.
const std::string kWideSoftware = Lines(
    {" ", " ", " ", " ", " ", " ", " ", "\x1b\x0e\x1b\x0f       TAGGER",
     "              Ver 1.0   SN# A123", "              Utilities", "              Disk 2 of 5",
     "              Pinewood", " ", " ", " ", " ", " ", "\x1b\x12"});

const std::vector<Label> kSession = {
    {"business",
     "a",
     4,
     "b",
     "Company   ►",
     {"ACME, Inc.", "R. Runner", "1 Desert Rd", "", "Mesa", "AZ", "85201"},
     "BUSINESS.DB",
     "\"ACME, Inc.\",\"R. Runner\",\"1 Desert Rd\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n",
     0},
    // Typed blanks at either end are kept; the double quote is refused.
    {"personal",
     "a",
     4,
     "p",
     "Name      ►",
     {"Jane \"JQ\" Public", "  12 Elm St", "Apt 3 ", "Springfield", "IL", "62701"},
     "PERSONAL.DB",
     "\"Jane JQ Public\",\"  12 Elm St\",\"Apt 3 \",\"Springfield\",\"IL\",\"62701\"\r\n",
     0},
    {"freestyle",
     "f",
     5,
     "",
     "Freestyle ►",
     {"line one", "", "  indented", "", "last"},
     "FREESTYL.DB",
     "\"line one\",\"\",\"  indented\",\"\",\"last\"\r\n",
     0},
    {"software 3 1/2",
     "s",
     6,
     "3",
     "Program    ►",
     {"TAGGER", "1.0", "A123", "Utilities", "2", "5", "Pinewood"},
     "SOFTWARE.DB",
     "\"TAGGER\",\"1.0\",\"A123\",\"Utilities\",\"2\",\"5\",\"Pinewood\"\r\n",
     2},
    {"software 5 1/4",
     "s",
     6,
     "5",
     "Program    ►",
     {"Tool", "", "", "Utilities", "", "", "Maker"},
     "SOFTWARE.DB",
     "\"Tool\",\"\",\"\",\"Utilities\",\"\",\"\",\"Maker\"\r\n",
     0},
    {"video",
     "v",
     7,
     "",
     "Title     ►",
     {"The Long Road", "Part Two", "120 min", "PG", "Family copy"},
     "VIDEO.DB",
     "\"The Long Road\",\"Part Two\",\"120 min\",\"PG\",\"Family copy\"\r\n",
     0},
};

const char* const kMasters[] = {"PERSONAL.DB", "BUSINESS.DB", "FREESTYL.DB", "SOFTWARE.DB",
                                "VIDEO.DB"};

// Makes one label from the main menu and leaves its form by Exit at
// "Revise This Entry?"; false when a screen on the way never came.
bool MakeLabel(TmuxTerminal& t, const Label& l) {
  t.Keys({l.item, "Enter"});
  if (*l.choice) {
    if (!t.WaitFor([](const Grid& g) { return g.Contains("┌──────────────────────┐"); },
                   "the choice box"))
      return false;
    t.Keys({l.choice, "Enter"});
  }
  if (!t.WaitForText(l.form)) return false;
  std::string keys;
  for (const std::string& field : l.typed) keys += field + "\r";
  Type(t, keys);
  if (!t.WaitForText("Save This Entry?")) return false;
  t.Keys({"Enter"});
  if (!t.WaitForText("Print Label Now?")) return false;
  if (l.copies > 0) {
    t.Keys({"Enter"});
    if (!t.WaitForText("How Many Copies? [")) return false;
    Type(t, std::to_string(l.copies) + "\r");
  } else {
    t.Keys({"Escape"});
  }
  if (!t.WaitForText("Revise This Entry?")) return false;
  t.Keys({"Escape"});
  return t
      .WaitFor([&](const Grid& g) { return OnMainMenu(g, l.bar_row); },
               "the main menu with its bar on row " + std::to_string(l.bar_row))
      .has_value();
}

std::vector<std::string> TmpFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename();
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".TMP") names.push_back(name);
  }
  return names;
}

TEST(WholeSession, EveryKindSavedOnePrintedTwiceThenExit) {
  if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TmuxTerminal t(Launch{});
  ASSERT_TRUE(ToMainScreen(t));

  std::map<std::string, std::string> want;  // master file -> its records
  std::string printed;
  for (const Label& l : kSession) {
    SCOPED_TRACE(l.what);
    ASSERT_TRUE(MakeLabel(t, l));
    want[l.master] += l.record;
    for (int i = 0; i < l.copies; ++i) printed += kWideSoftware;
  }
  // Every save went to the session file too.
  for (const auto& [master, records] : want) {
    std::string session = master.substr(0, master.find('.')) + ".TMP";
    EXPECT_EQ(FileBytes(t.dir() / session), records) << session;
  }

  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Kill Temp File?"));
  t.Keys({"y", "Enter"});
  ASSERT_TRUE(t.WaitForText("Exit Program?"));
  t.Keys({"y", "Enter"});
  ASSERT_TRUE(t.WaitForText(TmuxTerminal::ExitLine(0)));

  for (const char* master : kMasters)
    EXPECT_EQ(FileBytes(t.dir() / master), want[master]) << master;
  EXPECT_EQ(TmpFiles(t.dir()), std::vector<std::string>{});
  EXPECT_EQ(FileBytes(t.lp0()), printed);
}

}  // namespace
}  // namespace tagger::e2e
