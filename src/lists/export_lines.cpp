// SPDX-License-Identifier: MIT
// A kind's CSV header from its column names, and a record's fields as UTF-8 cells.
#include "lists/export_lines.hpp"

#include "lists/columns.hpp"
#include "lists/csv.hpp"
#include "terminal/cp437.hpp"

namespace tagger {

std::string CsvHeader(const KindInfo& kind) {
  std::string out;
  for (const std::string& n : ColumnNames(kind)) {
    if (!out.empty()) out += ',';
    AppendCsvField(out, n);
  }
  return out + "\r\n";
}

void AppendCsvRecord(std::string& out, const Fields& f, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, Cp437ToUtf8(f[i]));
  }
  out += "\r\n";
}

}  // namespace tagger
