// SPDX-License-Identifier: MIT
// The lines tagger-export writes: a kind's header and its records as CSV rows.
#pragma once

#include <string>

#include "core/kinds.hpp"

namespace tagger {

// The header line and a record's line of a CSV list, UTF-8, ending in CR LF.
std::string CsvHeader(const KindInfo& kind);
void AppendCsvRecord(std::string& out, const Fields& f, int count);

}  // namespace tagger
