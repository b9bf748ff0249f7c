// SPDX-License-Identifier: MIT
// A row's cells joined into the record's fields and checked as the form checks them.
#include "lists/row_fields.hpp"

#include <algorithm>
#include <array>

namespace tagger {

bool RowFields(const KindInfo& kind, const ColumnMap& columns, const CsvRow& row, Fields& out,
               std::vector<std::string>& faults, bool strict, Replacements& replaced) {
  const std::vector<std::string>& names = columns.names;
  const std::size_t before = faults.size();
  std::array<bool, 7> given{};
  std::string joined;
  for (int field = 0; field < kind.field_count; ++field) {
    const auto column = [&] { return "column '" + names[field] + "': "; };
    const std::vector<int>& sources = columns.sources[field];
    std::string_view text;  // one column's cell as it is, or several joined
    bool cut = false;
    if (sources.size() > 1) joined.clear();
    for (const int c : sources) {
      if (c >= static_cast<int>(row.fields.size())) continue;
      for (const CsvFault& f : row.faults)
        if (f.column == c) faults.push_back(column() + f.text);
      const std::string& part = row.fields[c];
      cut = cut || part.size() >= kCsvFieldCap;
      if (sources.size() == 1) {
        text = part;
      } else if (!part.empty()) {
        if (!joined.empty()) joined += ' ';
        joined += part;
        text = joined;
      }
    }
    const std::size_t faults_before = faults.size();
    ToRecordBytes(text, out[field], faults, names[field], strict, replaced);
    // Filled when something is left of it (a zero-width blank alone is not),
    // or when what it held was refused (and named).
    given[field] = !out[field].empty() || faults.size() > faults_before;
    const int width = kind.form[field].width;
    if (!cut && static_cast<int>(out[field].size()) > width)
      faults.push_back(column() + std::to_string(out[field].size()) +
                       " characters, the field holds " + std::to_string(width));
  }
  for (int f = kind.field_count; f < static_cast<int>(out.size()); ++f) out[f].clear();
  for (const CsvFault& f : row.faults)
    if (f.column < 0 &&
        std::find(faults.begin() + static_cast<long>(before), faults.end(), f.text) == faults.end())
      faults.push_back(f.text);
  // Cells past the last column: only empty ones, as a spreadsheet leaves them.
  for (std::size_t i = columns.width; i < row.fields.size(); ++i)
    if (!row.fields[i].empty()) {
      faults.push_back(std::to_string(row.fields.size()) + " fields, the list has " +
                       std::to_string(columns.width) + " columns");
      break;
    }
  // The form's check: a required field left empty (absent from the row, an
  // empty cell, or one of nothing but what is left out).
  for (int field : kind.required)
    if (!given[field])
      faults.push_back("column '" + names[field] + "': empty, and the form requires it");
  return faults.size() == before;
}

}  // namespace tagger
