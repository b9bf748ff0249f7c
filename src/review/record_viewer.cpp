// SPDX-License-Identifier: MIT
// The record viewer: one record of a session file a screen, in the label window.
#include "core/label_layouts.hpp"
#include "displays/boxes.hpp"
#include "records/record_files.hpp"
#include "review/review.hpp"

namespace tagger {

void ViewSessionFile(App& app, const KindInfo& kind, std::string& review_file_name,
                     bool& review_flag) {
  Screen& s = app.scr;
  review_flag = true;
  DrawLabelWindow(s);
  Write(s, 16, 55, {15, 7}, " Review ");
  Write(s, 22, 38, {15, 7}, " Spacebar To View ");
  app.files.Close(1);
  app.files.OpenRead(1, review_file_name);
  const int count = kind.field_count;
  while (count > 0 && !app.files.Eof(1)) {
    ClearLabelWindow(s);
    Fields f;
    for (int i = 0; i < count; ++i) f[i] = app.files.ReadField(1);
    // Long fields from files written by other means run over the frame; the
    // screen clips them at column 80.
    for (const PreviewText& t : PreviewRows(kind, f)) WriteBytes(s, t.row, t.col, {0, 7}, t.bytes);
    Park(s, 17, 30);  // inside the label window, as every box has it
    // Space shows the next record; Esc leaves for the Review menu, as Esc
    // leaves every other screen.
    Key k = app.con.WaitKey();
    while (k != key::kSpace && k != key::kEsc) k = app.con.WaitKey();
    if (k == key::kEsc) break;
  }
  ClearLowerWorkArea(s);
  app.files.Close(1);
  review_file_name.clear();
  review_flag = false;
}

}  // namespace tagger
