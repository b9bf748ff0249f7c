// SPDX-License-Identifier: MIT
// A kind's list as a table: its columns are the form's captions (numbered where
// a caption repeats: "Address 1", "Address 2"), one a record field. A row of
// UTF-8 text becomes the record's code page 437 fields only when the form would
// have let every field through; otherwise it yields one fault a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/kinds.hpp"
#include "lists/csv.hpp"

namespace tagger {

// The kind named on the command line ("business", any case); nullptr for none.
const KindInfo* KindNamed(std::string_view name);
// The name in messages and on the command line: "business".
std::string KindWord(const KindInfo& kind);

// The column names in record order.
std::vector<std::string> ColumnNames(const KindInfo& kind);

// Where each CSV column goes: its record field (-1: none), and the names of
// the kind's columns.
struct ColumnMap {
  std::vector<int> field_of;
  std::vector<std::string> names;
};

// The columns named by a header row, case and blanks ignored; faults (an
// unknown or repeated column) go to `faults`, one a line.
ColumnMap MapHeader(const KindInfo& kind, const std::vector<std::string>& header,
                    std::vector<std::string>& faults);
// The columns in record order (a list without a header).
ColumnMap RecordOrder(const KindInfo& kind);

// The record fields of a row, or its faults ("column 'Zip': 6 characters, the
// field holds 5"); true when there are none. A column the row lacks is empty.
bool RowFields(const KindInfo& kind, const ColumnMap& columns, const CsvRow& row, Fields& out,
               std::vector<std::string>& faults);

// The record lines of a CSV list (`name` is what fault lines call it): every
// row checked, each fault as "NAME:LINE: ..." into `faults`; `count` gets the
// number of records.
std::string ListRecords(const KindInfo& kind, std::string_view name, std::string_view text,
                        bool header, std::vector<std::string>& faults, long& count);

// The header line and a record's line of a CSV list, UTF-8, ending in CR LF.
std::string CsvHeader(const KindInfo& kind);
void AppendCsvRecord(std::string& out, const Fields& f, int count);

}  // namespace tagger
