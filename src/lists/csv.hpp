// SPDX-License-Identifier: MIT
// CSV as spreadsheets write it (RFC 4180): rows of fields split by a comma, a
// semicolon or a tab, a field quoted when it holds the separator or a double
// quote ("" inside quotes is one quote). Lines end with CR LF, LF or CR; a
// UTF-8 byte-order mark at the start is passed over. A record field is one
// line, so a line break inside quotes is a fault of the row, not part of the
// field. The text is read a piece at a time: memory does not grow with it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <functional>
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

// A field is kept up to this many bytes; the rest is read past, so one
// unclosed quote does not take the whole of a large file into memory.
inline constexpr std::size_t kCsvFieldCap = 65536;
// And a row up to this many fields (a spreadsheet has at most 16,384 columns).
inline constexpr std::size_t kCsvFieldsCap = 16384;

class CsvReader {
 public:
  // Fills `buf` with up to `cap` bytes: the count, 0 at the end, or -errno.
  using Source = std::function<ssize_t(char* buf, std::size_t cap)>;

  // Reads from `text`, which must outlive the reader.
  explicit CsvReader(std::string_view text, char separator = ',');
  explicit CsvReader(Source source, char separator = ',');

  // What the text begins with: a UTF-8 byte-order mark (passed over), or
  // one of UTF-16 (which this reader cannot split).
  bool Utf8Bom();
  bool Utf16Bom();
  // The separator of the first row: the comma, semicolon or tab found most
  // often outside quotes (the comma on a tie, or when there is none).
  char FindSeparator();
  void SetSeparator(char separator);

  // The next row into `row` (its storage reused); false at the end. Lines
  // with nothing on them are passed over.
  bool Next(CsvRow& row);

  // The errno of a failed read, 0 if none; the reader then reads as at the end.
  int Error() const { return error_; }

 private:
  // More bytes after those not yet taken; false at the end of the text.
  bool Fill();
  int Peek();
  // Appends bytes up to the first that `stop` marks (left unread) to `out`
  // and returns it, or -1 at the end of the text.
  int Scan(std::string& out, const std::array<bool, 256>& stop);
  // One field into `out`; true when a line end or the end of the text ends it.
  bool Field(std::string& out, int column, CsvRow& row);
  void Start();
  void LineEnd();

  Source source_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false, started_ = false, utf8_bom_ = false, utf16_bom_ = false;
  int error_ = 0;
  int line_ = 1;
  char separator_;
  std::array<bool, 256> bare_stop_{}, quoted_stop_{};
  bool cut_ = false;  // the field being read was longer than kCsvFieldCap
};

// A reader's source over `text`, which must outlive it.
CsvReader::Source TextSource(std::string_view text);

// Appends one field, quoted when it must be, or when it starts or ends with a
// blank (so a reader that trims unquoted fields keeps the blanks).
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace tagger
