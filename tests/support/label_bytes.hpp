// SPDX-License-Identifier: MIT
// Labels as the printer receives them, for comparing with what a port got.
#pragma once

#include <string>
#include <string_view>

#include "core/label_layouts.hpp"

namespace tagger::testing {

// One copy: the printed lines of the kind table's layout, each with its CR LF.
inline std::string LabelCopyBytes(Kind kind, const Fields& f, LabelSize label_size, bool diskette) {
  std::string out;
  for (const std::string& line : PrintedLines(Info(kind), f, label_size, diskette).lines)
    out.append(line).append("\r\n");
  return out;
}

// The row of a kind named by its master or session file; the name must be one.
inline const KindInfo& KindOfName(std::string_view file_name) { return *KindOfFile(file_name); }

}  // namespace tagger::testing
