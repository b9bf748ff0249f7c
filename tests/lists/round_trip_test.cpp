// SPDX-License-Identifier: MIT
// A list brought in with tagger-import is what the same labels typed into the
// form make: the same record files and, through Print File, the same printer
// bytes; tagger-export gives the list back as it came.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "lists/list_run.hpp"
#include "support/case_name.hpp"

namespace tagger::testing {
namespace {

struct RoundTrip {
  const char* name;
  std::vector<Key> open;  // from the main menu to the form's first field
  Key print_file;         // the kind's entry in the Print File menu
  const char* master;
  const char* session;
  std::vector<std::vector<std::string>> labels;  // as typed, field by field
  std::string csv;                               // the same labels as a list
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

// clang-format off
const RoundTrip kRoundTrips[] = {
    {"Business", {'a', key::kEnter, 'b', key::kEnter}, 'b', "BUSINESS.DB", "BUSINESS.TMP",
     {{"Smith, Jones & Co", "Pat Lee", "1 Main St", "", "Boulder", "CO", "80301"},
      {"Bare Co", "", "", "", "Austin", "TX", "73301"}},
     "Company,Attention,Address 1,Address 2,City,State,Zip\r\n"
     "\"Smith, Jones & Co\",Pat Lee,1 Main St,,Boulder,CO,80301\r\n"
     "Bare Co,,,,Austin,TX,73301\r\n"},
    {"Personal", {'a', key::kEnter, 'p', key::kEnter}, 'p', "PERSONAL.DB", "PERSONAL.TMP",
     {{"  Jo Smith", "2 Elm Rd", "Apt 3", "Salem", "OR", "97301"},
      {std::string(30, 'N'), "", "", std::string(20, 'C'), "NY", "12180"}},
     "Name,Address 1,Address 2,City,State,Zip\r\n"
     "\"  Jo Smith\",2 Elm Rd,Apt 3,Salem,OR,97301\r\n" +
     std::string(30, 'N') + ",,," + std::string(20, 'C') + ",NY,12180\r\n"},
    {"Freestyle", {'f', key::kEnter}, 'f', "FREESTYL.DB", "FREESTYL.TMP",
     {{"one", "", "three, four", "", "five"}, {"", "", "", "", ""}},
     "Freestyle 1,Freestyle 2,Freestyle 3,Freestyle 4,Freestyle 5\r\n"
     "one,,\"three, four\",,five\r\n"
     ",,,,\r\n"},
    {"Software", {'s', key::kEnter, '5', key::kEnter}, 's', "SOFTWARE.DB", "SOFTWARE.TMP",
     {{"WordMill", "2.1", "A-77", "Program Disk", "1", "3", "Mill Soft"},
      {"Calc", "", "", "Data", "", "", "Numbers Inc"}},
     "Program,Version,Serial Num,Disk Title,Disk Num,Disk Total,Company\r\n"
     "WordMill,2.1,A-77,Program Disk,1,3,Mill Soft\r\n"
     "Calc,,,Data,,,Numbers Inc\r\n"},
    {"Video", {'v', key::kEnter}, 'v', "VIDEO.DB", "VIDEO.TMP",
     {{"Space Trek", "", "120 min", "PG", "Fine"}, {"Space Trek", "The Sequel", "95", "G", ""}},
     "Title 1,Title 2,Length,Rated,Comment\r\n"
     "Space Trek,,120 min,PG,Fine\r\n"
     "Space Trek,The Sequel,95,G,\r\n"},
};
// clang-format on

// Print File of the kind's master, from the main menu.
void PrintMaster(Scenario& s, const RoundTrip& c) {
  s.Keys({'p', key::kEnter, c.print_file, key::kEnter});
}

// The export's first bytes: the UTF-8 byte-order mark a spreadsheet reads it by.
const std::string kBom = "\xEF\xBB\xBF";

class ListRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ListRoundTrip, ImportedAsTypedAndExportedBack) {
  const RoundTrip& c = GetParam();

  Scenario typed;
  typed.StartUp();
  for (Key k : c.open) typed.Keys({k});
  for (std::size_t i = 0; i < c.labels.size(); ++i) {
    Fill(typed, c.labels[i]).Keys({key::kEnter, key::kEsc});  // saved, not printed
    if (i + 1 < c.labels.size())
      typed.Keys({'n', key::kEnter});  // the next entry
    else
      typed.Keys({key::kEsc});  // back to the main menu
  }
  PrintMaster(typed, c);
  EXPECT_EQ(typed.Run(), -1);

  Scenario imported;
  imported.WriteFile("list.csv", c.csv);
  const CommandResult r = Import(imported.dir(), {"--kind", c.name, "--session", "list.csv"});
  EXPECT_EQ(r.status, 0);
  std::string word = CaseNameOf(c.name);
  for (char& ch : word) ch = static_cast<char>(std::tolower(ch));
  EXPECT_EQ(r.err, "tagger-import: 2 " + word + " labels added to " + c.master + " and " +
                       c.session + "\n");
  imported.StartUp();
  PrintMaster(imported, c);
  EXPECT_EQ(imported.Run(), -1);

  ASSERT_NE(typed.File(c.master), "");
  EXPECT_EQ(imported.File(c.master), typed.File(c.master));
  EXPECT_EQ(imported.File(c.session), typed.File(c.session));
  ASSERT_NE(typed.Printed(), "");
  EXPECT_EQ(imported.Printed(), typed.Printed());

  const CommandResult back = Export(imported.dir(), {c.master});
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(back.out, kBom + c.csv);
  // The same into a file, written whole under its own name.
  EXPECT_EQ(Export(imported.dir(), {c.session, "-o", "back.csv"}).status, 0);
  EXPECT_EQ(imported.File("back.csv"), kBom + c.csv);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ListRoundTrip, ::testing::ValuesIn(kRoundTrips), ByCaseName);

}  // namespace
}  // namespace tagger::testing
