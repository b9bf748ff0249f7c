// SPDX-License-Identifier: MIT
// Where the printer bytes of a proof come from: a label record file, laid out
// label by label as Print File sends it, or a captured printer stream as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/label_size.hpp"

namespace tagger::proof {

// A label size: the program's name for it, the lines a label takes and the stock.
struct StockSize {
  LabelSize label_size;
  int lines;            // 6, 9, 18: one label's lines at 6 lines per inch
  double label_height;  // inches; the rest of the pitch is the gap to the next label
};
inline constexpr double kLabelWidth = 3.5;  // inches

// "1", "1-1/2" or "2-3/4"; nothing for anything else.
std::optional<StockSize> StockSizeFrom(std::string_view arg);

// The kind ("PERSONAL.DB" ...) of a record file named as the program names its
// files (PERSONAL.DB, PERSONAL.TMP ... in any directory); "" for any other name.
std::string_view RecordKindOf(std::string_view path);

// Reads `fd` to its end and hands its printer bytes to `out` in pieces: for a
// record file of `kind`, label after label; for a stream (kind ""), as read.
// Returns 0, or the errno of a failed read.
int ReadPrinterBytes(int fd, std::string_view kind, LabelSize label_size,
                     const std::function<void(std::string_view)>& out);

}  // namespace tagger::proof
