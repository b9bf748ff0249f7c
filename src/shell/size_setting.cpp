// SPDX-License-Identifier: MIT
// The label size: the start-up size dialog and the F3 size change.
#include <array>
#include <span>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "shell/settings.hpp"

namespace tagger {
namespace {

constexpr std::size_t kSizes = kLabelSizes.size();

// A menu of the sizes in the order of kLabelSizes, each entry made by `entry`
// from its row and carrying it; Up and Down (Left and Right) wrap.
template <class Entry>
constexpr std::array<Choice, kSizes> SizeMenu(Entry entry) {
  std::array<Choice, kSizes> out{};
  for (std::size_t i = 0; i < kSizes; ++i) {
    out[i] = entry(kLabelSizes[i]);
    out[i].size = &kLabelSizes[i];
  }
  for (std::size_t i = 0; i < kSizes; ++i) {
    out[i].prev = out[(i + kSizes - 1) % kSizes].state;
    out[i].next = out[(i + 1) % kSizes].state;
  }
  return out;
}

// The start-up dialog's entries on row 21 and the size change's on row 20.
constexpr std::array<Choice, kSizes> kDialogChoices = SizeMenu([](const LabelSizeInfo& z) {
  return Choice{z.dialog_state, 21,           z.dialog_bar,     z.dialog_col, z.dialog_plain,
                z.dialog_col,   z.dialog_hot, z.dialog_col + 3, {},           {}};
});
constexpr std::array<Choice, kSizes> kChangeChoices = SizeMenu([](const LabelSizeInfo& z) {
  return Choice{z.change_state, 20, z.change_text, 11, "", 11, "", 11, {}, {}};
});

}  // namespace

void DrawLabelDefaultPanel(Screen& s) {
  // The sizes' row: each entry's bar text at its column, inside the border at
  // column 3.
  std::string sizes(72, ' ');
  for (const LabelSizeInfo& z : kLabelSizes)
    sizes.replace(static_cast<std::size_t>(z.dialog_col - 4), z.dialog_bar.size(), z.dialog_bar);
  DrawBox(s, {18,
              3,
              {0, 7},
              {TopBorder(74),
               "│  Label Default = 1 Inch   ►   Press [Esc] To Accept Or Make Selection  │",
               Separator(74), "│" + sizes + "│", BottomBorder(74)}});
  // The hot letters of the entries the bar is not on (it starts on the first).
  for (const Choice& c : std::span(kDialogChoices).subspan(1))
    Write(s, c.row, c.hot_col, {15, 7}, c.hot);
}

void SizeDialog(App& app) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kDialogChoices, {{0, 7}, {15, 7}, {7, 0}}, Axis::kHorizontal);
  bar.Remember(21, 6, 9);
  app.st.LabelSize = kOneInch;
  bar.Highlight("OneInch");
  // Esc keeps "1 Inch", wherever the bar is.
  if (bar.Choose(app.con) == key::kEnter) app.st.LabelSize = bar.Current()->size->size;
}

void SizeChange(App& app, LabelSize& label_size) {
  app.scr.HideCursor();
  const std::string_view start = Info(label_size).change_state;
  ChoiceBar bar(app.scr, kChangeChoices, {{0, 3}, {0, 3}, {0, 7}}, Axis::kVertical);
  bar.Remember(20, 11, 11);
  bar.Highlight(start);
  for (;;) {
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      label_size = bar.Current()->size->size;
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
