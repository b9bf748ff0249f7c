// SPDX-License-Identifier: MIT
// The label size: the start-up size dialog and the F3 size change.
#include <array>
#include <span>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "shell/settings.hpp"

namespace tagger {
namespace {

constexpr std::array<Choice, 3> kDialogChoices{{
    {"OneInch", 21, "  [A] 1 Inch Standard  ", 6, "  [ ] 1 Inch Standard  ", 6, "A", 9,
     "ThreeeInch", "TwoInch"},
    {"TwoInch", 21, "  [B] 1-1/2 Inch Standard  ", 29, "  [ ] 1-1/2 Inch Standard  ", 29, "B", 32,
     "OneInch", "ThreeeInch"},
    {"ThreeeInch", 21, "  [C] 2-3/4 Inch  ", 56, "  [ ] 2-3/4 Inch  ", 56, "C", 59, "TwoInch",
     "OneInch"},
}};

constexpr std::array<Choice, 3> kChangeChoices{{
    {"OneInchF3", 20, "1 Inch      ", 11, "", 11, "", 11, "ThreeeInchF3", "TwoInchF3"},
    {"TwoInchF3", 20, "1-1/2 Inch  ", 11, "", 11, "", 11, "OneInchF3", "ThreeeInchF3"},
    {"ThreeeInchF3", 20, "2-3/4 Inch  ", 11, "", 11, "", 11, "TwoInchF3", "OneInchF3"},
}};

// Both tables hold the sizes in the order of kLabelSizes.
static_assert(kDialogChoices.size() == kLabelSizes.size() &&
              kChangeChoices.size() == kLabelSizes.size());

LabelSize SizeOf(std::span<const Choice> choices, const Choice* chosen) {
  return kLabelSizes[static_cast<std::size_t>(chosen - choices.data())].size;
}

}  // namespace

void DrawLabelDefaultPanel(Screen& s) {
  DrawBox(
      s,
      {18,
       3,
       {0, 7},
       {TopBorder(74), "│  Label Default = 1 Inch   ►   Press [Esc] To Accept Or Make Selection  │",
        Separator(74), "│    [A] 1 Inch Standard    [B] 1-1/2 Inch Standard    [C] 2-3/4 Inch    │",
        BottomBorder(74)}});
  Write(s, 21, 32, {15, 7}, "B");
  Write(s, 21, 59, {15, 7}, "C");
}

void SizeDialog(App& app) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kDialogChoices, {{0, 7}, {15, 7}, {7, 0}}, Axis::kHorizontal);
  bar.Remember(21, 6, 9);
  app.st.LabelSize = kOneInch;
  bar.Highlight("OneInch");
  // Esc keeps "1 Inch", wherever the bar is.
  if (bar.Choose(app.con) == key::kEnter) app.st.LabelSize = SizeOf(kDialogChoices, bar.Current());
}

void SizeChange(App& app, LabelSize& label_size) {
  app.scr.HideCursor();
  const std::string_view start = kChangeChoices[static_cast<std::size_t>(label_size)].state;
  ChoiceBar bar(app.scr, kChangeChoices, {{0, 3}, {0, 3}, {0, 7}}, Axis::kVertical);
  bar.Remember(20, 11, 11);
  bar.Highlight(start);
  for (;;) {
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      label_size = SizeOf(kChangeChoices, bar.Current());
      Write(app.scr, 20, 11, {0, 3}, bar.Current()->bar);
      return;
    }
    if (k == key::kUp || k == key::kDown) bar.Move(k);
  }
}

void SizeTrap(App& app) {
  app.con.TrapsOff();
  SizeChange(app, app.st.LabelSize);
  app.con.TrapsOn();
}

}  // namespace tagger
