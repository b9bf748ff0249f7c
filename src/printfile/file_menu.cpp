// The Print File menu: the five master files, Today's Session and Escape, and
// the menu loop it shares with the Today's Session menu.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "printfile/print_file.hpp"

namespace tagger {
namespace {

constexpr int kTextCol = 31, kHotCol = 32;

constexpr std::array<Choice, 7> kEntries{{
    {"BusinessFileMenu", 4, " Business.DB {master}     ", kTextCol, "  usiness.DB {master}     ",
     kTextCol, "B", kHotCol, "EscapeProcedureMenu", "FreestyleFileMenu"},
    {"FreestyleFileMenu", 5, " Freestyl.DB {master}     ", kTextCol, "  reestyl.DB {master}     ",
     kTextCol, "F", kHotCol, "BusinessFileMenu", "PersonalFileMenu"},
    {"PersonalFileMenu", 6, " Personal.DB {master}     ", kTextCol, "  ersonal.DB {master}     ",
     kTextCol, "P", kHotCol, "FreestyleFileMenu", "SoftwareFileMenu"},
    {"SoftwareFileMenu", 7, " Software.DB {master}     ", kTextCol, "  oftware.DB {master}     ",
     kTextCol, "S", kHotCol, "PersonalFileMenu", "VideoCassetteFileMenu"},
    {"VideoCassetteFileMenu", 8, " Video.DB    {master}     ", kTextCol,
     "  ideo.DB    {master}     ", kTextCol, "V", kHotCol, "SoftwareFileMenu", "TempFileMenu"},
    {"TempFileMenu", 10, " Today's Session        ► ", kTextCol, " Today's Session        ► ",
     kTextCol, "T", kHotCol, "VideoCassetteFileMenu", "EscapeProcedureMenu"},
    {"EscapeProcedureMenu", 12, " Escape                   ", kTextCol,
     " Escape                   ", kTextCol, "E", kHotCol, "TempFileMenu", "BusinessFileMenu"},
}};

void Leave(App& app) {
  app.scr.Color(7, 0);
  app.st.AbortFlag = false;
  ClearWorkArea(app.scr);
}

}  // namespace

void DrawFileBox(Screen& s) {
  s.HideCursor();
  // The main menu's hot letters are dimmed while Print File runs.
  struct Letter {
    int row, col;
    const char* text;
  };
  for (Letter l : {Letter{4, 5, "A"}, Letter{5, 5, "F"}, Letter{6, 5, "S"}, Letter{7, 5, "V"},
                   Letter{10, 11, "L"}, Letter{12, 5, "E"}})
    Write(s, l.row, l.col, {0, 7}, l.text);
  DrawBox(s, {3,
              30,
              {0, 7},
              {"┌──────────────────────────┐", "│ Business.DB {master}     │",
               "│ Freestyl.DB {master}     │", "│ Personal.DB {master}     │",
               "│ Software.DB {master}     │", "│ Video.DB    {master}     │",
               "│ ──────────────────────── │", "│ Today's Session        ► │",
               "│ ──────────────────────── │", "│ Escape                   │",
               "└──────────────────────────┘"}});
  for (const Choice& c : kEntries) Write(s, c.row, c.hot_col, {4, 7}, c.hot);
  s.Color(7, 0);
}

std::string_view RunFileList(App& app, std::span<const Choice> entries, bool session) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, entries, kMenuColors, Axis::kVertical);
  bar.Remember(entries[0].row, entries[0].plain_col, entries[0].hot_col);
  // The reminder of the label size follows the bar onto a kind that prints
  // differently by size.
  bar.OnHighlight([&](const Choice& c) {
    const KindInfo* kind = KindOfMenuState(c.state);
    if (kind && kind->wide_layout)
      LabelSizeWarning(app.scr);
    else
      ClearLowerWorkArea(app.scr);
  });
  bar.Highlight(entries[0].state);
  while (bar.Choose(app.con) == key::kEnter) {
    const std::string_view state = bar.State();
    const KindInfo* kind = KindOfMenuState(state);
    if (!kind) return state;
    if (kind->wide_layout) ClearLowerWorkArea(app.scr);
    PrintFileEntry(app, *kind, session ? kind->session : kind->master);
    bar.Highlight(state);
  }
  return {};
}

void FileMenu(App& app) {
  // A run stopped by the error handler ends Print File at once.
  if (app.st.AbortFlag) return Leave(app);
  if (RunFileList(app, kEntries, false) == "TempFileMenu") {
    for (const Choice& c : kEntries)
      if (c.state != "TempFileMenu") Write(app.scr, c.row, c.hot_col, {0, 7}, c.hot);
    DrawSessionBox(app.scr);
    SessionMenu(app, app.st.ReviewFileName, app.st.ReviewFlag);
  }
  Leave(app);
}

}  // namespace tagger
