// SPDX-License-Identifier: MIT
// The three label sizes of the stock: how the program names each and how many
// lines one label takes on it.
#pragma once

#include <array>
#include <string_view>

namespace tagger {

enum class LabelSize { kOneInch, kOneAndHalfInch, kTwoAndThreeQuarterInch };

struct LabelSizeInfo {
  LabelSize size;
  std::string_view name;  // as the status panel and the size change show it
  int pitch_lines;        // the lines one label takes, at 6 lines per inch
};

// In the order of the size dialog and the size change.
inline constexpr std::array<LabelSizeInfo, 3> kLabelSizes{{
    {LabelSize::kOneInch, "1 Inch", 6},
    {LabelSize::kOneAndHalfInch, "1-1/2 Inch", 9},
    {LabelSize::kTwoAndThreeQuarterInch, "2-3/4 Inch", 18},
}};

constexpr const LabelSizeInfo& Info(LabelSize size) {
  return kLabelSizes[static_cast<std::size_t>(size)];
}
constexpr std::string_view Name(LabelSize size) { return Info(size).name; }

inline constexpr LabelSize kOneInch = LabelSize::kOneInch;
inline constexpr LabelSize kOneAndHalfInch = LabelSize::kOneAndHalfInch;
inline constexpr LabelSize kTwoAndThreeQuarterInch = LabelSize::kTwoAndThreeQuarterInch;

}  // namespace tagger
