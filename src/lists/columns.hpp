// SPDX-License-Identifier: MIT
// A kind's list as a table: its columns are the form's captions (numbered where
// a caption repeats: "Address 1", "Address 2"), one a record field. A header
// names them as the user's spreadsheet has them: the captions, the kind table's
// other names for them ("Zip Code"), or the columns given with --map.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/kinds.hpp"
#include "lists/characters.hpp"
#include "lists/csv.hpp"

namespace tagger {

// The kind named on the command line ("business", any case); nullptr for none.
const KindInfo* KindNamed(std::string_view name);

// The column names in record order.
std::vector<std::string> ColumnNames(const KindInfo& kind);

// A header name as it is compared: lower case, without blanks, dots,
// underscores or invisible characters ("Zip_Code" and "zip code." are "zipcode").
std::string Folded(std::string_view name);

// The fields a header name may stand for, in the order they are taken: a
// numbered column name ("Address 1"), a caption for each field it is the
// caption of ("Address": Address 1, then Address 2), one of the kind's other
// names for a column ("Street").
std::vector<int> FieldsNamed(const KindInfo& kind, std::string_view name);

// A --map: the field, and the list's columns joined into it.
struct ColumnJoin {
  int field = -1;
  std::string text;                  // as given: "Name=First Name+Last Name"
  std::string whole;                 // "First Name+Last Name", in case a column is so named
  std::vector<std::string> columns;  // "First Name", "Last Name"
};

// Reads "CAPTION=COLUMN[+COLUMN...]" for the kind: "" when read, else the
// usage error.
std::string ParseMap(const KindInfo& kind, std::string_view text, ColumnJoin& out);

// Where each field's text comes from.
struct ColumnMap {
  std::vector<std::string> names;         // the kind's column names
  std::vector<std::vector<int>> sources;  // for each field: the columns joined into it
  std::vector<std::string> header;        // the header's cells, UTF-8 ({} without one)
  std::vector<bool> used;                 // for each header cell
  std::size_t width = 0;                  // the columns a row may fill
};

// The columns named by a header row (UTF-8 cells) and the maps. Faults of the
// header (a column named twice, none known, a required field without one) go
// to `faults`; a map naming a column the header lacks is a usage error, into
// `usage`.
ColumnMap MapHeader(const KindInfo& kind, const std::vector<std::string>& header,
                    const std::vector<ColumnJoin>& maps, std::vector<std::string>& faults,
                    std::string& usage);
// The columns in record order (a list without a header).
ColumnMap RecordOrder(const KindInfo& kind);

}  // namespace tagger
