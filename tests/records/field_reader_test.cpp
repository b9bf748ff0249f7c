// SPDX-License-Identifier: MIT
// The record reader: one table of well-formed and malformed inputs.
#include "records/field_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace tagger {
namespace {

// Cuts the input into records purely by counting `fields` calls of ReadField, since the reader
// gives no sign of where a line ended. The callback returns 0 once `data` is used up, which is how
// the reader learns of the end.
std::vector<std::vector<std::string>> ReadAll(std::string data, int fields) {
  std::size_t pos = 0;
  FieldReader r([&](char* buf, std::size_t cap) -> ssize_t {
    // At most three bytes a call make fields, quotes and line ends straddle refills: "a","b" with
    // CR LF arrives as "a" then ,"b then the last quote with CR LF.
    std::size_t n = std::min<std::size_t>(3, std::min(cap, data.size() - pos));  // tiny refills
    std::memcpy(buf, data.data() + pos, n);
    pos += n;
    return static_cast<ssize_t>(n);
  });
  std::vector<std::vector<std::string>> records;
  // The end is asked about only between records, so a short last record is still filled up to
  // `fields` entries, the absent ones empty.
  while (!r.AtEnd()) {
    std::vector<std::string> rec;
    for (int i = 0; i < fields; ++i) rec.push_back(r.ReadField());
    records.push_back(rec);
  }
  return records;
}

using Records = std::vector<std::vector<std::string>>;

struct ReadCase {
  const char* why;
  std::string data;
  int fields;
  Records want;
};

TEST(FieldReader, Table) {
  const ReadCase cases[] = {
      {"empty file", "", 2, {}},
      {"two records", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", 2, {{"a", "b"}, {"c", "d"}}},
      {"empty fields", "\"\",\"\",\"\"\r\n", 3, {{"", "", ""}}},
      {"comma and blanks inside quotes",
       "\" Springs, CO \",\"x\"\r\n",
       2,
       {{" Springs, CO ", "x"}}},
      {"LF alone ends a line", "\"a\",\"b\"\n\"c\",\"d\"\n", 2, {{"a", "b"}, {"c", "d"}}},
      {"no line end at the end", "\"a\",\"b\"", 2, {{"a", "b"}}},
      {"short last record reads empty", "\"a\",\"b\"\r\n\"c\"\r\n", 2, {{"a", "b"}, {"c", ""}}},
      {"unquoted field trims trailing blanks", "  abc  ,\"d\"\r\n", 2, {{"abc", "d"}}},
      {"records told apart only by counting",
       "\"a\"\r\n\"b\",\"c\"\r\n\"d\"\r\n",
       2,
       {{"a", "b"}, {"c", "d"}}},
      {"text after the closing quote is passed over", "\"a\"xyz,\"b\"\r\n", 2, {{"a", "b"}}},
      {"missing closing quote ends at the line end",
       "\"abc\r\n\"d\",\"e\"\r\n",
       3,
       {{"abc", "d", "e"}}},
      {"blank lines between records",
       "\"a\",\"b\"\r\n\r\n\r\n\"c\",\"d\"\r\n",
       2,
       {{"a", "b"}, {"c", "d"}}},
      {"bytes above 127 and control bytes kept",
       "\"\x1b[2J\xff\",\"\x01\"\r\n",
       2,
       {{"\x1b[2J\xff", "\x01"}}},
  };
  // EXPECT lets the remaining rows run after a mismatch, and `why` tells which row it was.
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.data, c.fields), c.want) << c.why;
}

}  // namespace
}  // namespace tagger
