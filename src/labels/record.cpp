// SPDX-License-Identifier: MIT
// The record line of a label file.
#include "labels/record.hpp"

namespace tagger {

std::string RecordLine(const Fields& f, int count) {
  std::string line;
  for (int i = 0; i < count && i < static_cast<int>(f.size()); ++i) {
    if (i > 0) line += ',';
    line += '"';
    line += f[i];
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace tagger
