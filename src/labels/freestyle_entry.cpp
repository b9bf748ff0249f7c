// The freestyle form: five free lines, nothing required and nothing checked,
// entered over and over until the user leaves.
#include <string_view>

#include "displays/boxes.hpp"
#include "input/field_editor.hpp"
#include "labels/entries.hpp"
#include "labels/prompts.hpp"

namespace tagger {
namespace {

constexpr int kFirstRow = 4, kLines = 5;
constexpr int kFieldCol = 43, kFieldWidth = 30;
constexpr Attr kFormText{0, 3};

void DrawFreestyleForm(Screen& s) {
  s.HideCursor();
  for (int i = 0; i < kLines; ++i)
    Write(s, kFirstRow + i, 31, kFormText, "Freestyle ►                                :");
  s.Color(7, 0);
}

// One line per row, empty ones included: the lines are never moved up.
void ShowPreview(Screen& s, const Fields& f) {
  DrawLabelWindow(s);
  ClearLabelWindow(s);
  DrawStyleColumn(s);
  for (int i = 0; i < kLines; ++i) WriteBytes(s, 17 + i, 31, {0, 7}, f[i]);
  s.Color(7, 0);
}

}  // namespace

void FreestyleEntry(App& app) {
  app.scr.HideCursor();
  DrawFreestyleForm(app.scr);
  RunEntryLoop(app, {kFreestyleDb, [&] { DrawFreestyleForm(app.scr); },
                     [&](Fields& f) {
                       // Nothing is required.
                       for (int i = 0; i < kLines; ++i) {
                         EditField(app, kFirstRow + i, kFieldCol, kFieldWidth);
                         f[i] = app.st.FieldText;
                       }
                       return true;
                     },
                     [&](const Fields& f) { ShowPreview(app.scr, f); }});
}

}  // namespace tagger
