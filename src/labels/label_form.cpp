// SPDX-License-Identifier: MIT
// The one form runner: a kind's form from the kind table, edited, checked,
// previewed and saved over and over until the user leaves, after the box that
// chooses the kind or the diskette where the entry has one.
#include "base/scope_exit.hpp"
#include "core/label_layouts.hpp"
#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "input/field_editor.hpp"
#include "labels/entries.hpp"
#include "labels/prompts.hpp"

namespace tagger {
namespace {

constexpr Attr kCaption{0, 3};
constexpr Attr kPreview{0, 7};
constexpr Attr kStyleWord{15, 7};

void DrawForm(Screen& s, const KindInfo& kind) {
  s.HideCursor();
  for (const FormField& field : kind.form) Write(s, field.row, 31, kCaption, field.caption);
  s.Color(7, 0);
}

// The label window with the label, and the style column: "Wide" on the rows
// printed double wide, "Comp" on every row of a diskette label (condensed).
void ShowPreview(Screen& s, const KindInfo& kind, const Fields& f, bool diskette) {
  DrawLabelWindow(s);
  ClearLabelWindow(s);
  DrawStyleColumn(s);
  for (int row : kind.wide_rows) Write(s, row, 71, kStyleWord, "Wide");
  if (diskette)
    for (int row = 17; row <= 21; ++row) Write(s, row, 71, kStyleWord, "Comp");
  for (const PreviewText& t : PreviewRows(kind, f)) WriteBytes(s, t.row, t.col, kPreview, t.bytes);
  s.Color(7, 0);
}

// Edits the fields; false (after the message, once for each empty required
// field, and a beep) when a required one is empty. The message covers only the
// start of the prompt line; the rest stays as it was.
bool EditFields(App& app, const KindInfo& kind, Fields& f) {
  for (std::size_t i = 0; i < kind.form.size(); ++i) {
    f[i] = EditField(app, kind.form[i].row, kind.field_col, kind.form[i].width);
  }
  bool missing = false;
  for (int i : kind.required) {
    if (f[i].empty()) {
      Write(app.scr, 12, 31, kCaption, kind.missing);
      missing = true;
    }
  }
  if (missing) app.con.Beep();
  return !missing;
}

// With the traps off, edit the fields (again while one required is empty), show
// the preview, ask the questions, then edit the same entry again, start a fresh
// one (the lower work area cleared and the form drawn again) or leave (the
// traps on again).
void RunForm(App& app, const KindInfo& kind) {
  DrawForm(app.scr, kind);
  Fields f;
  for (;;) {
    app.con.TrapsOff();
    if (!EditFields(app, kind, f)) continue;
    ShowPreview(app.scr, kind, f, app.st.DiskFlag);
    const AfterEntry next = SaveEntryPrompt(app, f, kind);
    if (next == AfterEntry::kRevise) continue;
    if (next == AfterEntry::kNewEntry) {
      ClearLowerWorkArea(app.scr);
      DrawForm(app.scr, kind);
      continue;
    }
    app.con.TrapsOn();
    return;
  }
}

// Blanks the form panel (rows 4-10, columns 30-75) in 3 on 3.
void FillFormPanel(Screen& s) {
  s.HideCursor();
  for (int row = 4; row <= 10; ++row) Blank(s, row, 30, 46, {3, 3});
  s.Color(7, 0);
}

// The box's answer, or nullptr for Esc. The form panel is blanked either way.
const FormChoice* Choose(App& app, const ChoiceBox& box) {
  Screen& s = app.scr;
  s.HideCursor();
  DrawBox(s, {5,
              41,
              {0, 7},
              {TopBorder(24), "│" + std::string(box.bar[0].bar) + "│",
               "│" + std::string(box.bar[1].bar) + "│", BottomBorder(24)}});
  for (const Choice& c : box.bar) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
  ChoiceBar bar(s, box.bar, kMenuColors, Axis::kVertical);
  bar.Remember(box.bar[0].row, box.bar[0].plain_col, box.bar[0].hot_col);
  bar.Highlight(box.bar[0].state);
  const Key k = bar.Choose(app.con);
  FillFormPanel(s);
  if (k == key::kEsc) return nullptr;
  return bar.Current() == &box.bar[0] ? &box.answers[0] : &box.answers[1];
}

}  // namespace

void RunLabelEntry(App& app, const LabelEntry& entry) {
  if (!entry.choice) {
    RunForm(app, *entry.kind);
    return;
  }
  const FormChoice* answer = Choose(app, *entry.choice);
  if (!answer) return;
  const KindInfo& kind = *answer->kind;
  Write(app.scr, status::kRowFile, 20, kCaption,
        answer->mark.empty() ? kind.file_mark : answer->mark);
  if (!answer->diskette) {
    RunForm(app, kind);
    return;
  }
  // DiskFlag is set while a diskette form runs, however it is left.
  app.st.DiskFlag = true;
  ScopeExit disk([&app] { app.st.DiskFlag = false; });
  // The size these labels print in; the label size itself stays.
  Write(app.scr, status::kRowSize, status::kColValue, kCaption, Name(kTwoAndThreeQuarterInch));
  RunForm(app, kind);
}

}  // namespace tagger
