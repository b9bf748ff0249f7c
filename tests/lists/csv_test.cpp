// SPDX-License-Identifier: MIT
// CSV rows as spreadsheets write them: one table of well-formed and malformed
// inputs, and the quoting of written fields.
#include "lists/csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tagger {
namespace {

// Text goes into a CsvReader, and the rows that Next hands out, one call at a time until it
// returns false, are compared with expected lines, fields and faults. The same rows must come out
// whether the text is held in memory or delivered by a callback in small pieces. Fields written by
// AppendCsvField are read back through the reader, so writer and reader are held to the same
// quoting rules. The remaining tests pin down how a separator is chosen from the first row and how
// much of an oversized field or row is kept.
struct Row {
  int line;
  std::vector<std::string> fields;
  // The number in a fault is the field's index from 0, or -1 when the fault concerns the row as a
  // whole. The empty default lets well-formed cases leave it out.
  std::vector<CsvFault> faults = {};
};

struct CsvCase {
  const char* why;
  std::string text;
  std::vector<Row> want;
};

TEST(CsvReader, Table) {
  const CsvCase cases[] = {
      {"empty text", "", {}},
      {"CR LF lines", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"LF lines, none at the end", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"CR alone ends a line", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
      {"byte-order mark passed over", "\xEF\xBB\xBFName,Zip\r\n", {{1, {"Name", "Zip"}}}},
      {"empty fields and a trailing comma", ",a,,\n", {{1, {"", "a", "", ""}}}},
      {"blank lines passed over, lines still counted", "a\n\n\r\nb\n", {{1, {"a"}}, {4, {"b"}}}},
      {"quotes keep commas and blanks", "\" x, y \",z\n", {{1, {" x, y ", "z"}}}},
      {"doubled quote is one quote", "\"say \"\"hi\"\"\",b\n", {{1, {"say \"hi\"", "b"}}}},
      {"a quote inside an unquoted field is kept", "ab\"c,d\n", {{1, {"ab\"c", "d"}}}},
      {"blanks around unquoted text are kept", "  a  ,b\n", {{1, {"  a  ", "b"}}}},
      {"UTF-8 passes as bytes", "Müller,£5\n", {{1, {"Müller", "£5"}}}},
      {"line break inside quotes: a fault, the next row in step",
       "\"one\ntwo\",x\nnext\n",
       {{1, {"onetwo", "x"}, {{0, "a line break inside the field"}}}, {3, {"next"}}}},
      {"quoted field never closed",
       "a,\"open\nmore",
       {{1,
         {"a", "openmore"},
         {{1, "a line break inside the field"}, {1, "a quoted field is not closed"}}}}},
      {"text after the closing quote",
       "\"a\"b,c\n",
       {{1, {"a", "c"}, {{0, "text after the closing quote"}}}}},
  };
  for (const CsvCase& c : cases) {
    CsvReader reader(c.text);
    CsvRow row;
    // Rows are copied out here because Next refills the same CsvRow on each call.
    std::vector<Row> got;
    while (reader.Next(row)) got.push_back({row.line, row.fields, row.faults});
    // Must stop the test on a mismatch, since the loop below indexes c.want by got's size.
    ASSERT_EQ(got.size(), c.want.size()) << c.why;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.want[i].line) << c.why << ", row " << i;
      EXPECT_EQ(got[i].fields, c.want[i].fields) << c.why << ", row " << i;
      EXPECT_EQ(got[i].faults, c.want[i].faults) << c.why << ", row " << i;
    }
  }
}

TEST(CsvWriter, QuotesOnlyWhatMustBeAndReadsBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},     {"", ""},
      {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" lead", "\" lead\""}, {"trail ", "\"trail \""},
      {"Café", "Café"},
  };
  for (const auto& [field, want] : cases) {
    std::string out;
    AppendCsvField(out, field);
    EXPECT_EQ(out, want);
    // The second field shows that the quoting ends where it should: a,b written without quotes
    // would read back as three fields, not two.
    const std::string line = out + ",end\n";
    CsvReader reader(line);
    CsvRow row;
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.fields, (std::vector<std::string>{field, "end"})) << out;
  }
}

// The same rows however the text is cut into pieces: a piece may end inside
// a quote, between CR and LF or inside a UTF-8 character.
TEST(CsvReader, PiecesOfAnySize) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Name;City\r\n\"a;\"\"b\"\"\";Zürich\r\n\r\n\"x\ny\";z\rlast;\"open";
  std::vector<std::vector<std::string>> whole;
  {
    CsvReader reader(text, ';');
    CsvRow row;
    while (reader.Next(row)) whole.push_back(row.fields);
  }
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[1], (std::vector<std::string>{"a;\"b\"", "Zürich"}));
  for (std::size_t piece : {1u, 2u, 3u, 7u}) {
    std::size_t at = 0;
    CsvReader reader(
        [&](char* buf, std::size_t cap) -> ssize_t {
          // Once the text is used up, n is 0, which tells the reader that the input has ended.
          const std::size_t n = std::min({cap, piece, text.size() - at});
          std::memcpy(buf, text.data() + at, n);
          at += n;
          return static_cast<ssize_t>(n);
        },
        ',');
    EXPECT_TRUE(reader.Utf8Bom());
    EXPECT_EQ(reader.FindSeparator(), ';');
    // The reader was built with a comma, so the semicolon has to be set before the first Next.
    reader.SetSeparator(';');
    CsvRow row;
    std::vector<std::vector<std::string>> got;
    std::vector<int> lines;
    while (reader.Next(row)) {
      got.push_back(row.fields);
      lines.push_back(row.line);
    }
    EXPECT_EQ(got, whole) << piece;
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 4, 6})) << piece;
  }
}

TEST(CsvReader, SeparatorFromTheFirstRow) {
  // Separators outside quotes are what count: in Name;City,Zip;State two semicolons outweigh one
  // comma.
  const std::pair<std::string, char> cases[] = {
      {"Name,City,Zip\n", ','},
      {"Name;City;Zip\r\n", ';'},
      {"Name\tCity\tZip\n", '\t'},
      {"\"Smith, Jones\";City\n", ';'},  // a comma inside quotes is text
      {"Name;City,Zip;State\n", ';'},
      {"a,b;c\n", ','},  // a tie: the comma
      {"Name\n", ','},   // none: the comma
      {"", ','},
      {"\xEF\xBB\xBF"
       "a\tb\n1,2,3,4\n",
       '\t'},  // the first row only
  };
  for (const auto& [text, want] : cases) {
    CsvReader reader(text);
    EXPECT_EQ(reader.FindSeparator(), want) << text;
  }
}

// One unclosed quote near the start of a large list: the field is kept up to
// its cap, and said to be longer, not the rest of the list taken into memory;
// a row of endless commas the same.
TEST(CsvReader, FieldsAndRowsAreKeptUpToTheirCaps) {
  const std::string text = "\"" + std::string(3 * kCsvFieldCap, 'x');
  CsvReader reader(text);
  CsvRow row;
  ASSERT_TRUE(reader.Next(row));
  EXPECT_EQ(row.fields[0].size(), kCsvFieldCap);
  EXPECT_EQ(row.faults, (std::vector<CsvFault>{{0, "a quoted field is not closed"},
                                               {0, "more than 65536 bytes"}}));
  // With a cap of 16384 this is 49152 commas, or 49153 empty fields, of which the first 16384 are
  // kept.
  const std::string wide = std::string(3 * kCsvFieldsCap, ',') + "\nnext\n";
  CsvReader rows(wide);
  ASSERT_TRUE(rows.Next(row));
  EXPECT_EQ(row.fields.size(), kCsvFieldsCap);
  EXPECT_EQ(row.faults, (std::vector<CsvFault>{{-1, "more than 16384 fields"}}));
  // The excess of the capped row is skipped up to its line break, so the next row comes out whole.
  ASSERT_TRUE(rows.Next(row));
  EXPECT_EQ(row.fields, std::vector<std::string>{"next"});
}

}  // namespace
}  // namespace tagger
