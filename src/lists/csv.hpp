// SPDX-License-Identifier: MIT
// CSV as spreadsheets write it (RFC 4180): rows of comma-separated fields, a
// field quoted when it holds a comma or a double quote ("" inside quotes is one
// quote). Lines end with CR LF, LF or CR; a UTF-8 byte-order mark at the start
// is passed over. A record field is one line, so a line break inside quotes is
// a fault of the row, not part of the field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tagger {

// What is wrong with a row; `column` is the field's index in the row, or -1
// for the row as a whole.
struct CsvFault {
  int column;
  std::string text;
  bool operator==(const CsvFault&) const = default;
};

struct CsvRow {
  int line = 0;  // the line the row starts on, counting from 1
  std::vector<std::string> fields;
  std::vector<CsvFault> faults;
};

class CsvReader {
 public:
  // Reads from `text`, which must outlive the reader.
  explicit CsvReader(std::string_view text);

  // The next row into `row` (its storage reused); false at the end. Lines
  // with nothing on them are passed over.
  bool Next(CsvRow& row);

 private:
  // One field into `out`; true when a line end or the end of the text ends it.
  bool Field(std::string& out, int column, CsvRow& row);
  bool AtLineEnd() const;
  void LineEnd();

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Appends one field, quoted when it must be, or when it starts or ends with a
// blank (so a reader that trims unquoted fields keeps the blanks).
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace tagger
