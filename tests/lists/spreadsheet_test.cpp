// SPDX-License-Identifier: MIT
// tagger-import on lists as spreadsheets write them (LibreOffice Calc, Excel in
// a Western and a European locale, Google Sheets), with the headers real lists
// have: a table of the exact lines on standard error, the exit status and the
// records the master file gains.
#include <gtest/gtest.h>

#include "labels/record.hpp"
#include "lists/columns.hpp"
#include "lists/list_run.hpp"
#include "support/case_name.hpp"
#include "terminal/cp437.hpp"

namespace tagger::testing {
namespace {

struct SheetCase {
  const char* name;
  const char* kind;
  std::vector<std::string> options;  // before the list's name
  std::string list;                  // list.csv, byte for byte
  int status;
  std::string err;
  std::vector<std::vector<std::string>> records = {};  // UTF-8, field by field
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

const std::string kBom = "\xEF\xBB\xBF";

// A list of `n` rows, each with a State of three letters.
std::string BadStates(int n) {
  std::string list = "Name,City,State,Zip\n";
  for (int i = 0; i < n; ++i) list += "N" + std::to_string(i) + ",Troy,NYC,12180\n";
  return list;
}

// clang-format off
const SheetCase kSheets[] = {
    // LibreOffice Calc, "Text CSV" with its defaults: UTF-8, comma, LF, text
    // quoted only where it must be.
    {"CalcUtf8", "business", {},
     "Company Name,Contact,Address Line 1,Address Line 2,City,State,Zip Code\n"
     "Smith & Jones,Pat Lee,1 Main St,\"Suite 4, Floor 2\",Boulder,CO,80301\n"
     "Müller GmbH,,Hauptstraße 5,,Zürich,ZH,80012\n",
     0, "tagger-import: 2 business labels added to BUSINESS.DB\n",
     {{"Smith & Jones", "Pat Lee", "1 Main St", "Suite 4, Floor 2", "Boulder", "CO", "80301"},
      {"Müller GmbH", "", "Hauptstraße 5", "", "Zürich", "ZH", "80012"}}},
    // Excel, "CSV UTF-8 (Comma delimited)": a byte-order mark, CR LF.
    {"ExcelUtf8WithBom", "personal", {},
     kBom + "Full Name,Street,City,State,Postal Code,Email,Phone\r\n"
     "Pat O’Brien,12 Elm Rd,Salem,OR,97301,pat@example.invalid,555-0100\r\n",
     0,
     "tagger-import: list.csv: columns not used: Email, Phone\n"
     "tagger-import: list.csv: 1 character replaced by the nearest code page 437 has "
     "(’ by '); --strict refuses them\n"
     "tagger-import: 1 personal label added to PERSONAL.DB\n",
     {{"Pat O'Brien", "12 Elm Rd", "", "Salem", "OR", "97301"}}},
    // Excel, "CSV (Comma delimited)" in a Western locale: Windows-1252.
    {"ExcelWindows1252", "personal", {},
     "Name,Address,City,State,Zip\r\n"
     "J\xFCrgen M\xFCller,Caf\xE9 \x96 Rue 1,Troy,NY,12180\r\n"
     "Pat O\x92" "Brien,,Erie,PA,16501\r\n",
     0,
     "tagger-import: list.csv: not UTF-8, read as Windows-1252 (--encoding says which)\n"
     "tagger-import: list.csv: 2 characters replaced by the nearest code page 437 has "
     "(– by -, ...); --strict refuses them\n"
     "tagger-import: 2 personal labels added to PERSONAL.DB\n",
     {{"Jürgen Müller", "Café - Rue 1", "", "Troy", "NY", "12180"},
      {"Pat O'Brien", "", "", "Erie", "PA", "16501"}}},
    // Excel in most of Europe: semicolons, Windows-1252.
    {"ExcelSemicolon", "business", {},
     "Company;Attention;Street;City;State;Zip\r\n"
     "Gr\xFC" "n AG;Frau M\xFCller;\"Ring 1; Hof\";Bern;BE;30110\r\n",
     0,
     "tagger-import: list.csv: not UTF-8, read as Windows-1252 (--encoding says which)\n"
     "tagger-import: 1 business label added to BUSINESS.DB\n",
     {{"Grün AG", "Frau Müller", "Ring 1; Hof", "", "Bern", "BE", "30110"}}},
    // Excel, "Text (Tab delimited)"; its commas are text.
    {"ExcelTab", "video", {},
     "Title\tLength\tRated\tComment\r\nSpace Trek\t120 min\tPG\tFine, really\r\n",
     0, "tagger-import: 1 video label added to VIDEO.DB\n",
     {{"Space Trek", "", "120 min", "PG", "Fine, really"}}},
    // Google Sheets, "Comma-separated values": UTF-8, CR LF, no line end at the end.
    {"GoogleSheets", "software", {},
     "Program,Version,Serial Number,Disk Title,Disk Num,Disk Total,Company Name\r\n"
     "WordMill,5.10,A-77,Program Disk,01,03,Mill Soft\r\n"
     "Calc,,,\"Data, extra\",,,Numbers Inc",
     0, "tagger-import: 2 software labels added to SOFTWARE.DB\n",
     {{"WordMill", "5.10", "A-77", "Program Disk", "01", "03", "Mill Soft"},
      {"Calc", "", "", "Data, extra", "", "", "Numbers Inc"}}},
    // A sheet with empty rows and empty columns, one of them filled further down.
    {"EmptyRowsAndColumns", "business", {},
     "Company,,City,State,Zip,,\r\n"
     ",,,,,,\r\n"
     "Acme,,Mesa,AZ,85201,,\r\n"
     ",,,,,,\r\n"
     "Beta,,Troy,NY,12180,,x\r\n"
     ",,,,,,\r\n",
     0,
     "tagger-import: list.csv: column not used: column 7 (no name)\n"
     "tagger-import: 2 business labels added to BUSINESS.DB\n",
     {{"Acme", "", "", "", "Mesa", "AZ", "85201"}, {"Beta", "", "", "", "Troy", "NY", "12180"}}},
    // The headers of real lists.
    {"FirstAndLastNameWithoutMap", "personal", {},
     "First Name,Last Name,Street,City,State,ZIP\nPat,Lee,1 Main St,Salem,OR,97301\n",
     1,
     "list.csv:1: no column for Name, which the form requires: name it with --map "
     "'Name=COLUMN' (or 'Name=COLUMN+COLUMN' to join several); the list's columns: First Name, "
     "Last Name, Street, City, State, ZIP\n"
     "tagger-import: nothing added to PERSONAL.DB\n"},
    {"FirstAndLastNameJoined", "personal", {"--map", "Name=First Name+Last Name"},
     "First Name,Last Name,Street,City,State,ZIP\nPat,Lee,1 Main St,Salem,OR,97301\n"
     ",Cher,,Troy,NY,12180\n",
     0, "tagger-import: 2 personal labels added to PERSONAL.DB\n",
     {{"Pat Lee", "1 Main St", "", "Salem", "OR", "97301"},
      {"Cher", "", "", "Troy", "NY", "12180"}}},
    {"MapOverACaption", "business", {"--map=company=Org", "--map", "Address 1=Office"},
     "Company,Org,Address,Office,City,State,Zip\nOld,New,Home,Work,Mesa,AZ,85201\n",
     0,
     "tagger-import: list.csv: columns not used: Company, Address\n"
     "tagger-import: 1 business label added to BUSINESS.DB\n",
     {{"New", "", "Work", "", "Mesa", "AZ", "85201"}}},
    {"MapNamesAColumnTheListLacks", "personal", {"--map", "Name=Surname"},
     "First Name,Last Name,City,State,Zip\nPat,Lee,Salem,OR,97301\n",
     2,
     "tagger-import: list.csv: --map 'Name=Surname': the list has no column 'Surname' (its "
     "columns: First Name, Last Name, City, State, Zip) (see tagger-import --help)\n"},
    {"LoneAddressAndTwoAddresses", "personal", {},
     "Name,Address,Address,City,State,Zip\nPat,1 Main St,Apt 2,Salem,OR,97301\n",
     0, "tagger-import: 1 personal label added to PERSONAL.DB\n",
     {{"Pat", "1 Main St", "Apt 2", "Salem", "OR", "97301"}}},
    // A caption of two fields takes the one the other columns leave, in any order.
    {"StreetAndAddress", "business", {},
     "Company,Address,Street,City,State,Zip\nAcme,Suite 2,1 Main,Mesa,AZ,85201\n",
     0, "tagger-import: 1 business label added to BUSINESS.DB\n",
     {{"Acme", "", "1 Main", "Suite 2", "Mesa", "AZ", "85201"}}},
    {"TwoNamesForOneColumn", "business", {},
     "Company,Zip,City,State,Zip Code\nAcme,85201,Mesa,AZ,85202\n",
     1,
     "list.csv:1: columns 'Zip' and 'Zip Code' are both Zip; choose one with --map "
     "'Zip=Zip Code'\n"
     "tagger-import: nothing added to BUSINESS.DB\n"},
    // A zero-width blank in a header, an escape in a column's name: neither
    // keeps a column from being known, neither is echoed raw.
    {"InvisibleAndControlInTheHeader", "video", {},
     "\xE2\x80\x8BTitle,Notes\x1B[2J\nHeat,x\n",
     0,
     "tagger-import: list.csv: column not used: Notes<U+001B>[2J\n"
     "tagger-import: 1 video label added to VIDEO.DB\n",
     {{"Heat", "", "", "", ""}}},
    // A spreadsheet read a ZIP as a number: the label goes in, with a warning.
    {"ZipLostItsLeadingZero", "personal", {},
     "Name,City,State,Zip\nPat,Boston,MA,2134\nLee,Troy,NY,12180\nCy,Yonkers,NY,501\n",
     0,
     "list.csv:2: warning: Zip '2134' has 4 digits; a spreadsheet may have dropped its leading "
     "zero (added as it is)\n"
     "list.csv:4: warning: Zip '501' has 3 digits; a spreadsheet may have dropped its leading "
     "zero (added as it is)\n"
     "tagger-import: 3 personal labels added to PERSONAL.DB\n",
     {{"Pat", "", "", "Boston", "MA", "2134"}, {"Lee", "", "", "Troy", "NY", "12180"},
      {"Cy", "", "", "Yonkers", "NY", "501"}}},
    // Characters: replaced, or refused with --strict; the one it lacks named
    // by its code point; an invisible one never shown raw.
    {"StrictRefusesWhatWouldBeReplaced", "video", {"--strict"},
     "Title 1,Title 2,Comment\r\nO’Brien,Cafe\xCC\x81,A\xC2\xA0" "B\r\n",
     1,
     "list.csv:2: column 'Title 1': U+2019 '’' is not in code page 437 (without --strict: "
     "''')\n"
     "list.csv:2: column 'Title 2': 'e' and U+0301 is not in code page 437 (without --strict: "
     "'é')\n"
     "list.csv:2: column 'Comment': U+00A0 is not in code page 437 (without --strict: ' ')\n"
     "tagger-import: nothing added to VIDEO.DB\n"},
    {"DecomposedAccentsAndDashes", "video", {},
     "Title 1,Title 2,Length\r\nCafe\xCC\x81 \xE2\x80\x94 Zu\xCC\x88rich,Wait\xE2\x80\xA6,1\r\n",
     0,
     "tagger-import: list.csv: 4 characters replaced by the nearest code page 437 has "
     "(e<U+0301> by é, ...); --strict refuses them\n"
     "tagger-import: 1 video label added to VIDEO.DB\n",
     {{"Café - Zürich", "Wait...", "1", "", ""}}},
    {"NotInCodePage437", "video", {},
     "Title 1,Title 2\n5 €,x\xE2\x80\xAEy\n",
     1,
     "list.csv:2: column 'Title 1': U+20AC '€' is not in code page 437\n"
     "list.csv:2: column 'Title 2': U+202E is not in code page 437\n"
     "tagger-import: nothing added to VIDEO.DB\n"},
    {"SaidToBeUtf8ButIsNot", "video", {"--encoding", "utf-8"},
     "Title 1\nCaf\xE9\n",
     1,
     "list.csv:2: column 'Title 1': byte 0xE9 is not UTF-8 (--encoding cp1252 reads a Windows "
     "list)\n"
     "tagger-import: nothing added to VIDEO.DB\n"},
    // The advice of the line above works, a byte-order mark or not.
    {"Cp1252SaidOutright", "video", {"--encoding", "cp1252"},
     kBom + "Title 1\nCaf\xE9 \x80\n",
     1, "list.csv:2: column 'Title 1': U+20AC '€' is not in code page 437\n"
        "tagger-import: nothing added to VIDEO.DB\n"},
    {"Latin1SaidOutright", "video", {"--encoding=latin1"},
     "Title 1\nCaf\xE9\n",
     0, "tagger-import: 1 video label added to VIDEO.DB\n", {{"Café", "", "", "", ""}}},
    {"SeparatorGivenOutright", "video", {"--separator", "semicolon"},
     "Title 1;Comment\nA, B;C\n",
     0, "tagger-import: 1 video label added to VIDEO.DB\n", {{"A, B", "", "", "", "C"}}},
    {"Utf16IsNamed", "video", {},
     "\xFF\xFET\0i\0t\0l\0e\0\n\0",
     1,
     "list.csv: UTF-16 text (a spreadsheet's \"Unicode text\"); save the list as CSV in UTF-8\n"
     "tagger-import: nothing added to VIDEO.DB\n"},
    {"AtMostTwentyFaultLines", "personal", {}, BadStates(23), 1,
     [] {
       std::string err;
       for (int line = 2; line <= 21; ++line)
         err += "list.csv:" + std::to_string(line) +
                ": column 'State': 3 characters, the field holds 2\n";
       return err + "… and 3 more faults in list.csv\n"
                    "tagger-import: nothing added to PERSONAL.DB\n";
     }()},
};
// clang-format on

class Sheets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(Sheets, ExactLinesAndRecords) {
  const SheetCase& c = GetParam();
  TempDir dir("tagger-list");
  dir.Write("list.csv", c.list);
  std::vector<std::string> args = {"--kind", c.kind};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back("list.csv");
  const CommandResult r = Import(dir.path(), args);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  const KindInfo& kind = *KindNamed(c.kind);
  std::string want;
  for (const std::vector<std::string>& record : c.records) {
    Fields f;
    for (std::size_t i = 0; i < record.size(); ++i) f[i] = Cp437(record[i]);
    want += RecordLine(f, kind.field_count);
  }
  EXPECT_EQ(std::filesystem::exists(dir / std::string(kind.master))
                ? dir.Read(std::string(kind.master))
                : "",
            want);
}

INSTANTIATE_TEST_SUITE_P(Spreadsheets, Sheets, ::testing::ValuesIn(kSheets), ByCaseName);

}  // namespace
}  // namespace tagger::testing
