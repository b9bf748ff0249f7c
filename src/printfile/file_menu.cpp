// SPDX-License-Identifier: MIT
// The Print File menu: the master files of every kind, Today's Session and Escape, and
// the menu loop it shares with the Today's Session menu.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "displays/kind_menu.hpp"
#include "printfile/print_file.hpp"

namespace tagger {
namespace {

// Runs the first Print File menu from one table: the same entries place the hot letters on the
// box, feed the choice bar and, through their state names, pick the file to print. FileMenu needs
// the box from DrawFileBox on the screen already and leaves the choosing to RunFileList, which
// prints file after file until Esc or an entry that is no kind. Today's Session goes on to the
// second menu; every way out ends in Leave.
constexpr int kTextCol = 31, kHotCol = 32;

// The master files, then Today's Session and Escape.
// clang-format off
constexpr auto kEntries = KindMenu(4, kTextCol, &KindInfo::file_entry,
    std::array<Choice, 2>{{
        {"TempFileMenu", 0, " Today's Session        ► ", kTextCol, " Today's Session        ► ", kTextCol, "T", kHotCol, {}, {}},
        {"EscapeProcedureMenu", 0, " Escape                   ", kTextCol, " Escape                   ", kTextCol, "E", kHotCol, {}, {}},
    }});
// clang-format on
constexpr const Choice& kSessionEntry = kEntries[kKinds.size()];

void Leave(App& app) {
  app.scr.Color(7, 0);
  app.st.AbortFlag = false;
  ClearWorkArea(app.scr);
}

}  // namespace

void DrawFileBox(Screen& s) {
  s.HideCursor();
  DrawKindBox(s, 3, 30, KindBoxRows(&KindInfo::file_entry, kEntries));
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

const Choice* RunFileList(App& app, std::span<const Choice> entries, bool session) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, entries, kMenuColors, Axis::kVertical);
  bar.Remember(entries[0].row, entries[0].plain_col, entries[0].hot_col);
  // The reminder of the label size follows the bar onto a kind that prints
  // differently by size.
  bar.OnHighlight([&](const Choice& c) {
    if (c.kind && c.kind->wide_layout)
      LabelSizeWarning(app.scr);
    else
      ClearLowerWorkArea(app.scr);
  });
  bar.Highlight(entries[0].state);
  while (bar.Choose(app.con) == key::kEnter) {
    const Choice& chosen = *bar.Current();
    const KindInfo* kind = chosen.kind;
    if (!kind) return &chosen;
    if (kind->wide_layout) ClearLowerWorkArea(app.scr);
    PrintFileEntry(app, *kind, session ? kind->session : kind->master);
    bar.Highlight(chosen.state);
  }
  return nullptr;
}

void FileMenu(App& app) {
  // A run stopped by the error handler ends Print File at once.
  if (app.st.AbortFlag) return Leave(app);
  if (RunFileList(app, kEntries, false) == &kSessionEntry) {
    for (const Choice& c : kEntries)
      if (&c != &kSessionEntry) Write(app.scr, c.row, c.hot_col, {0, 7}, c.hot);
    DrawSessionBox(app.scr);
    SessionMenu(app, app.st.ReviewFileName, app.st.ReviewFlag);
  }
  Leave(app);
}

}  // namespace tagger
