// SPDX-License-Identifier: MIT
// The records of record-file bytes as the program reads them, `count` fields
// each: what the list and append targets check their results against.
#pragma once

#include <string_view>
#include <vector>

#include "core/kinds.hpp"
#include "records/field_reader.hpp"

namespace tagger::fuzz {

inline std::vector<Fields> ReadBack(std::string_view bytes, int count) {
  FieldReader reader(FieldReader::Over(bytes));
  std::vector<Fields> records;
  while (!reader.AtEnd()) {
    Fields f;
    for (int i = 0; i < count; ++i) f[i] = reader.ReadField();
    records.push_back(f);
  }
  return records;
}

}  // namespace tagger::fuzz
