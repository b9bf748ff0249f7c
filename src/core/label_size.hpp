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
  std::string_view word;  // on tagger-proof's command line: the name without " Inch"
  double stock_inches;    // the height of a label of the usual stock of this pitch
  // The start-up dialog's entry: its state string, its bar and plain texts
  // (the hot letter in brackets, blanked in the plain one), their column and
  // the hot letter.
  std::string_view dialog_state, dialog_bar, dialog_plain;
  int dialog_col;
  std::string_view dialog_hot;
  // The size change's entry: its state string and its text (12 wide).
  std::string_view change_state, change_text;
};

// In the order of the size dialog and the size change; one a LabelSize, in its
// order (checked below). The usual stock is 15/16, 1 7/16 and 2 3/4 inches high.
// clang-format off
inline constexpr std::array<LabelSizeInfo, 3> kLabelSizes{{
    {LabelSize::kOneInch, "1 Inch", 6, "1", 15.0 / 16, "OneInch", "  [A] 1 Inch Standard  ",
     "  [ ] 1 Inch Standard  ", 6, "A", "OneInchF3", "1 Inch      "},
    {LabelSize::kOneAndHalfInch, "1-1/2 Inch", 9, "1-1/2", 1 + 7.0 / 16, "TwoInch",
     "  [B] 1-1/2 Inch Standard  ", "  [ ] 1-1/2 Inch Standard  ", 29, "B", "TwoInchF3",
     "1-1/2 Inch  "},
    {LabelSize::kTwoAndThreeQuarterInch, "2-3/4 Inch", 18, "2-3/4", 2.75, "ThreeeInch",
     "  [C] 2-3/4 Inch  ", "  [ ] 2-3/4 Inch  ", 56, "C", "ThreeeInchF3", "2-3/4 Inch  "},
}};
// clang-format on

static_assert(
    [] {
      for (std::size_t i = 0; i < kLabelSizes.size(); ++i)
        if (kLabelSizes[i].size != static_cast<LabelSize>(i)) return false;
      return true;
    }(),
    "kLabelSizes holds one row a LabelSize, in the order of the enum");

constexpr const LabelSizeInfo& Info(LabelSize size) {
  return kLabelSizes[static_cast<std::size_t>(size)];
}
constexpr std::string_view Name(LabelSize size) { return Info(size).name; }

// The stock's width: every label is 3 1/2 inches across.
inline constexpr double kLabelWidthInches = 3.5;

inline constexpr LabelSize kOneInch = LabelSize::kOneInch;
inline constexpr LabelSize kOneAndHalfInch = LabelSize::kOneAndHalfInch;
inline constexpr LabelSize kTwoAndThreeQuarterInch = LabelSize::kTwoAndThreeQuarterInch;

}  // namespace tagger
