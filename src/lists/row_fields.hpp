// SPDX-License-Identifier: MIT
// A row of a list as a record: its fields in code page 437, only when the form
// would have let every field through; otherwise one fault a line.
#pragma once

#include <string>
#include <vector>

#include "core/kinds.hpp"
#include "lists/characters.hpp"
#include "lists/columns.hpp"
#include "lists/csv.hpp"

namespace tagger {

// The record fields of a row whose cells are UTF-8 (the row's own faults
// kept), or its faults ("column 'Zip': 6 characters, the field holds 5");
// true when there are none. A column the row lacks is empty.
bool RowFields(const KindInfo& kind, const ColumnMap& columns, const CsvRow& row, Fields& out,
               std::vector<std::string>& faults, bool strict, Replacements& replaced);

}  // namespace tagger
