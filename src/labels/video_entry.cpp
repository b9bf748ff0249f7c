// The video cassette form: a title of one or two lines, the playing length, the
// rating and a comment, entered over and over until the user leaves.
#include <array>
#include <string_view>

#include "displays/boxes.hpp"
#include "input/field_editor.hpp"
#include "labels/entries.hpp"
#include "labels/prompts.hpp"

namespace tagger {
namespace {

struct FormField {
  int row;
  std::string_view caption;  // written at column 31; blanks the field too
  int width;
};

constexpr int kFieldCol = 43;
enum { kTitle, kSecondTitle, kLength, kRating, kComment };

constexpr std::array<FormField, 5> kForm{{
    {4, "Title     ►                  :", 16},
    {5, "Title     ►                  :", 16},
    {6, "Length    ►                    :", 18},
    {7, "Rated     ►       :", 5},
    {8, "Comment   ►                      :", 20},
}};

constexpr Attr kFormText{0, 3};
constexpr Attr kPreview{0, 7};

void DrawVideoForm(Screen& s) {
  s.HideCursor();
  for (const FormField& f : kForm) Write(s, f.row, 31, kFormText, f.caption);
  s.Color(7, 0);
}

// The preview's captions are one character shorter than the printed ones.
void ShowPreview(Screen& s, const Fields& f) {
  DrawLabelWindow(s);
  ClearLabelWindow(s);
  DrawStyleColumn(s);
  Write(s, 17, 71, {15, 7}, "Wide");
  Write(s, 18, 71, {15, 7}, "Wide");
  WriteBytes(s, 17, 31, kPreview, f[kTitle]);
  WriteBytes(s, 18, 31, kPreview,
             f[kSecondTitle].empty() ? "--------------------------------" : f[kSecondTitle]);
  WriteBytes(s, 19, 31, kPreview, "Length : " + f[kLength]);
  WriteBytes(s, 20, 31, kPreview, "Rated  : " + f[kRating]);
  WriteBytes(s, 21, 31, kPreview, "Comment: " + f[kComment]);
  s.Color(7, 0);
}

// Edits the five fields; false (after the message and a beep) while the title
// is empty.
bool EditEntry(App& app, Fields& f) {
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    EditField(app, kForm[i].row, kFieldCol, kForm[i].width);
    f[i] = app.st.FieldText;
  }
  if (!f[kTitle].empty()) return true;
  // Covers only the start of the prompt line; the rest stays as it was.
  Write(app.scr, 12, 31, kFormText, "Missing: Title");
  app.con.Beep();
  return false;
}

}  // namespace

void VideoEntry(App& app) {
  app.scr.HideCursor();
  DrawVideoForm(app.scr);
  RunEntryLoop(
      app, {kVideoDb, [&] { DrawVideoForm(app.scr); }, [&](Fields& f) { return EditEntry(app, f); },
            [&](const Fields& f) { ShowPreview(app.scr, f); }});
}

}  // namespace tagger
