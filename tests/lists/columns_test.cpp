// SPDX-License-Identifier: MIT
// A kind's list: its columns, its header, and every row checked as the form
// checks what is typed, with the fault lines a user reads.
#include "lists/columns.hpp"
#include "lists/list_file.hpp"

#include <gtest/gtest.h>

#include "labels/record.hpp"
#include "lists/export_lines.hpp"
#include "support/case_name.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

using Names = std::vector<std::string>;

// A number is added only where a kind has the same caption more than once, so business gets
// "Address 1" and "Address 2" but a plain "City". The order of the names counts too: it is the
// order of the record's fields, and the positions the tests below expect from FieldsNamed are
// places in it, counted from zero.
TEST(ListColumns, TheFormsCaptionsNumberedWhereTheyRepeat) {
  const std::pair<const char*, Names> kinds[] = {
      {"personal", {"Name", "Address 1", "Address 2", "City", "State", "Zip"}},
      {"business", {"Company", "Attention", "Address 1", "Address 2", "City", "State", "Zip"}},
      {"freestyle", {"Freestyle 1", "Freestyle 2", "Freestyle 3", "Freestyle 4", "Freestyle 5"}},
      {"software",
       {"Program", "Version", "Serial Num", "Disk Title", "Disk Num", "Disk Total", "Company"}},
      {"video", {"Title 1", "Title 2", "Length", "Rated", "Comment"}},
  };
  for (const auto& [word, names] : kinds) {
    const KindInfo* kind = KindNamed(word);
    // An assertion that ends the test, since the next lines go through the pointer; the kinds
    // after a missing one are then not tried.
    ASSERT_NE(kind, nullptr) << word;
    EXPECT_EQ(KindWord(*kind), word);
    EXPECT_EQ(ColumnNames(*kind), names) << word;
  }
  // The lookup ignores case and gives the address of the table's own entry, the one Info returns,
  // so callers may compare kinds by pointer. An unknown word gives null, which they must check
  // for.
  EXPECT_EQ(KindNamed("Business"), &Info(Kind::kBusiness));
  EXPECT_EQ(KindNamed("cassette"), nullptr);
}

// Every other name of the kind table reaches its field, and none is a name
// of another field's column.
TEST(ListColumns, TheKindTablesOtherNamesReachTheirFields) {
  for (const KindInfo& kind : kKinds) {
    const Names names = ColumnNames(kind);
    for (const ColumnAlias& a : kind.column_aliases) {
      SCOPED_TRACE(std::string(a.name));
      // The whole vector is compared, so a name that reached its own field and a second one as
      // well would fail here.
      EXPECT_EQ(FieldsNamed(kind, a.name), std::vector<int>{a.field});
      // Both sides are folded first, so a name that differs from a caption only in what Folded
      // levels out counts as the same. The name's own column is among those compared: repeating
      // its caption in the table fails as well.
      for (const std::string& n : names) EXPECT_NE(Folded(n), Folded(a.name));
    }
  }
  const KindInfo& business = Info(Kind::kBusiness);
  // Capitals, the underscore and the dot make no difference. Company is 0 and Attention 1, so the
  // first address line is field 2.
  EXPECT_EQ(FieldsNamed(business, "ADDRESS_LINE.1"), std::vector<int>{2});
  // A caption without its number stands for all the fields that share it, here 2 and 3, in record
  // order.
  EXPECT_EQ(FieldsNamed(business, "address"), (std::vector<int>{2, 3}));
  // The three bytes after "Zip" are U+200B, a zero width space: it cannot be seen in a header, so
  // it must not keep the column from being found.
  EXPECT_EQ(FieldsNamed(business, "Zip\xE2\x80\x8B"), std::vector<int>{6});
  // No match is an empty vector, not a failure; it is left to the caller to decide whether an
  // unknown column matters.
  EXPECT_EQ(FieldsNamed(business, "Email"), std::vector<int>{});
  EXPECT_EQ(FieldsNamed(Info(Kind::kVideo), "Title"), (std::vector<int>{0, 1}));
}

// One list and what must come of it: either records or faults, not both. The CSV text is mostly
// UTF-8, while the records hold code page 437 bytes, so "ü" goes in as two bytes and is expected
// back as the single byte 81 hex.
struct ListCase {
  const char* name;
  const char* kind;
  bool header;
  std::string csv;
  std::vector<Fields> records;  // when the list is taken
  std::vector<std::string> faults = {};
};

// GoogleTest finds this by its name and uses it to show the parameter; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class Lists : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists, RecordsOrFaults) {
  const ListCase& c = GetParam();
  // Not checked for null, so a case must give a word that KindNamed knows.
  const KindInfo& kind = *KindNamed(c.kind);
  std::vector<std::string> faults;
  // Starts at a value no list can give, so a count that was left unset cannot pass for the 0 that
  // a header alone must yield.
  long count = -1;
  const std::string lines = ListRecords(kind, "in.csv", c.csv, c.header, faults, count);
  EXPECT_EQ(faults, c.faults);
  // For a refused list only the faults are compared; the returned text and the count are left
  // open.
  if (!c.faults.empty()) return;
  std::string want;
  // The expected text is built with RecordLine, one record after another with nothing between
  // them. The field count keeps each line to the kind's own fields, five for video and seven for
  // business.
  for (const Fields& f : c.records) want += RecordLine(f, kind.field_count);
  EXPECT_EQ(lines, want);
  EXPECT_EQ(count, static_cast<long>(c.records.size()));
}

// clang-format off
const ListCase kLists[] = {
    {"HeaderInAnyOrderCaseAndBlanksIgnored", "business", true,
     "zip, CITY ,State,company,ADDRESS2\r\n80301,Boulder,CO,Acme,Suite 2\r\n",
     {{"Acme", "", "", "Suite 2", "Boulder", "CO", "80301"}}},
    {"MissingColumnsAndShortRowsAreEmpty", "freestyle", true,
     "Freestyle 3,Freestyle 1\nthird\n,first only\n",
     {{"", "", "third", "", ""}, {"first only", "", "", "", ""}}},
    {"NoHeaderTakesRecordOrder", "video", false,
     "Space Trek,,120 min,PG,Fine\n",
     {{"Space Trek", "", "120 min", "PG", "Fine"}}},
    {"CodePage437LettersAndBoxes", "personal", false,
     "Jürgen Weiß,Rue de l'Été,£ ½ ─┼─,Zürich,ZH,8001\n",
     {{"J\x81rgen Wei\xe1", "Rue de l'\x90t\x82", "\x9c \xab \xc4\xc5\xc4", "Z\x81rich", "ZH",
       "8001"}}},
    {"BlanksKeptAsTyped", "software", false,
     "  Mill  ,1.0,,Disk,,,Co\n",
     {{"  Mill  ", "1.0", "", "Disk", "", "", "Co"}}},
    {"FullWidthIsAllowed", "personal", false,
     std::string(30, 'N') + ",,," + std::string(20, 'C') + ",ST,12345\n",
     {{std::string(30, 'N'), "", "", std::string(20, 'C'), "ST", "12345"}}},
    {"EmptyFreestyleLabelIsALabel", "freestyle", false, ",,,,\n", {{"", "", "", "", ""}}},
    {"HeaderAloneAddsNothing", "video", true, "Title 1\r\n", {}},
    {"TooLong", "business", false,
     "Acme,,,,Boulder,CO,803011\n", {},
     {"in.csv:1: column 'Zip': 6 characters, the field holds 5"}},
    {"TooLongCountsCharactersNotBytes", "personal", false,
     std::string(29, 'e') + "éé,,,City,ST,1\n", {},
     {"in.csv:1: column 'Name': 31 characters, the field holds 30"}},
    {"RequiredEmptyInTheFormsOrder", "business", true,
     "Company,Attention,City,State,Zip\n,Pat,,,\n", {},
     {"in.csv:2: column 'Company': empty, and the form requires it",
      "in.csv:2: column 'City': empty, and the form requires it",
      "in.csv:2: column 'State': empty, and the form requires it",
      "in.csv:2: column 'Zip': empty, and the form requires it"}},
    {"NotInTheCodePage", "video", false, "Łódź €,,,,\n", {},
     {"in.csv:1: column 'Title 1': U+0141 'Ł' is not in code page 437"}},
    {"DoubleQuote", "video", false, "\"The \"\"Best\"\"\",,,,\n", {},
     {"in.csv:1: column 'Title 1': a double quote, which a record cannot hold"}},
    {"ControlCharacter", "video", false, "Tab\there,,,,\n", {},
     {"in.csv:1: column 'Title 1': a control character (U+0009)"}},
    {"GlyphOfAControlCode", "video", false, "Play ►,,,,\n", {},
     {"in.csv:1: column 'Title 1': '►' is control code 16 in code page 437"}},
    // Not UTF-8: read as Windows-1252 (an overlong form is not UTF-8 either).
    {"NotUtf8", "video", false, "Caf\xe9,,,,\n", {{"Caf\x82", "", "", "", ""}}},
    {"OverlongUtf8", "video", false, "A\xc0\xaf,,,,\n", {},
     {"in.csv:1: column 'Title 1': U+00C0 'À' is not in code page 437"}},
    {"LineBreakInsideQuotes", "video", true,
     "Title 1,Comment\nOne,\"two\nlines\"\nThree,ok\n", {},
     {"in.csv:2: column 'Comment': a line break inside the field"}},
    {"TooManyFields", "freestyle", false, "1,2,3,4,5,6\n", {},
     {"in.csv:1: 6 fields, the list has 5 columns"}},
    {"UnknownAndRepeatedColumns", "video", true, "Title 1,Director,title1\nx,y,z\n", {},
     {"in.csv:1: column 'Title 1' comes twice"}},
    {"FirstRowOfLabelsTakenForAHeader", "business", true,
     "Acme,,,,Boulder,CO,80301\n", {},
     {"in.csv:1: the first row names no column of business labels (Company, Attention, "
      "Address 1, Address 2, City, State, Zip): name them with --map 'CAPTION=COLUMN', or give "
      "--no-header for a list without a header row"}},
    {"RequiredFieldOfNothingButWhatIsLeftOut", "video", false, "\xE2\x80\x8B\xC2\xAD,,,,\n", {},
     {"in.csv:1: column 'Title 1': empty, and the form requires it"}},
    {"EveryFaultOfEveryRow", "personal", true,
     "Name,City,State,Zip\nAl,Troy,NY,12180\nBo,,NYC,1\n\"Cy\"x,Erie,PA,16501\n", {},
     {"in.csv:3: column 'State': 3 characters, the field holds 2",
      "in.csv:3: column 'City': empty, and the form requires it",
      "in.csv:4: column 'Name': text after the closing quote"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Kinds, Lists, ::testing::ValuesIn(kLists), testing::ByCaseName);

// A round trip: a record written as CSV and read back with ListRecords must give the same record
// line, byte for byte, with no fault.
TEST(ListColumns, ExportedRowsReadBackAsTheirRecords) {
  const KindInfo& kind = Info(Kind::kBusiness);
  // Chosen for what could get lost on the way: a comma inside a value, blanks at both ends, an
  // empty field, and letters outside ASCII.
  const Fields f{"Smith, Jones & Co", " Pat ", "Straße 1", "", "Zürich", "ZH", "8001"};
  Fields cp437;
  // AppendCsvRecord takes the fields as a record holds them, in code page 437, and writes them out
  // as UTF-8, so the literals are converted first.
  for (std::size_t i = 0; i < f.size(); ++i) cp437[i] = Cp437(f[i]);
  std::string csv = CsvHeader(kind);
  EXPECT_EQ(csv, "Company,Attention,Address 1,Address 2,City,State,Zip\r\n");
  AppendCsvRecord(csv, cp437, kind.field_count);
  // Looks only at what follows the header's line end. The comma and the outer blanks each bring
  // quotes, "Straße 1" needs none, and the empty address line stays as two commas in a row.
  EXPECT_EQ(csv.substr(csv.find('\n') + 1),
            "\"Smith, Jones & Co\",\" Pat \",Straße 1,,Zürich,ZH,8001\r\n");
  std::vector<std::string> faults;
  long count = 0;
  // The header flag is true because the text begins with the row from CsvHeader; without it that
  // row would be read as a label.
  EXPECT_EQ(ListRecords(kind, "x", csv, true, faults, count), RecordLine(cp437, 7));
  EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace tagger
