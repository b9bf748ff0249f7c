// SPDX-License-Identifier: MIT
// One CSV list on its way into a kind's record file, read twice so memory does
// not grow with it: once to check every row (and to find its separator and
// encoding), once to hand its record lines to the record store.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/characters.hpp"
#include "lists/columns.hpp"
#include "lists/csv.hpp"

namespace tagger {

struct ListOptions {
  bool header = true;
  char separator = 0;                // 0: found from the first row
  std::optional<Encoding> encoding;  // none: UTF-8, or Windows-1252 when it is not
  bool strict = false;               // refuse what would be replaced
  std::vector<ColumnJoin> maps;
};

// At most this many fault lines a list, then a line counting the rest.
inline constexpr long kFaultLines = 20;

// What the check of a list found, as lines for standard error.
struct ListCheck {
  std::string usage;                  // a usage error (a map naming a column the list lacks)
  std::vector<std::string> notes;     // "NAME: columns not used: Email", without the program's name
  std::vector<std::string> faults;    // "NAME:LINE: ...", the first kFaultLines
  long fault_count = 0;               // all of them
  std::vector<std::string> warnings;  // "NAME:LINE: warning: ...", the first kFaultLines
  long warning_count = 0;
  long records = 0;
};

class ListFile {
 public:
  // `name` is the list as messages call it; `open` starts a read of it from
  // its beginning, each time it is called.
  ListFile(const KindInfo& kind, std::string name, std::function<CsvReader::Source()> open,
           const ListOptions& options);

  // Reads the whole list and checks every row.
  const ListCheck& Check();

  // After a check without faults: the record lines again, handed to `write`
  // in pieces of whole records (the same pieces each time) until it answers
  // false. The number of records handed over.
  long Records(const std::function<bool(std::string_view)>& write);

 private:
  // One pass over the list; `each` gets each row's fields (or its faults in
  // `row_faults`) and the row's line. False when the list must be read again
  // in another encoding.
  bool Pass(const std::function<void(const Fields&, bool, int)>& each);

  const KindInfo& kind_;
  std::string name_;
  std::function<CsvReader::Source()> open_;
  ListOptions options_;
  ListCheck check_;
  Encoding encoding_ = Encoding::kUtf8;
  bool guessing_ = false;  // UTF-8 until a byte says otherwise
  char separator_ = ',';
  ColumnMap columns_;
  std::vector<std::string> row_faults_;
  Replacements replaced_;
  std::vector<bool> unnamed_data_;
  bool header_refused_ = false;  // for each header cell without a name: a row filled it
};

// The record lines of a list held in memory, with default options (`name` is
// what fault lines call it): every row checked, each fault as "NAME:LINE: ..."
// into `faults`; `count` gets the number of records.
std::string ListRecords(const KindInfo& kind, std::string_view name, std::string_view text,
                        bool header, std::vector<std::string>& faults, long& count);

}  // namespace tagger
