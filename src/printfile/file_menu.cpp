// The Print File menu: the five master files, Today's Session and Escape.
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

struct MasterFile {
  std::string_view state, shown, file;
  BatchPrinter printer;
};

constexpr std::array<MasterFile, 5> kMasterFiles{{
    {"BusinessFileMenu", "BUSINESS.DB  ", "BUSINESS.DB", PrintBusinessFile},
    {"FreestyleFileMenu", "FREESTYL.DB  ", "FREESTYL.DB", PrintFreestyleFile},
    {"PersonalFileMenu", "PERSONAL.DB  ", "PERSONAL.DB", PrintPersonalFile},
    {"SoftwareFileMenu", "SOFTWARE.DB  ", "SOFTWARE.DB", PrintSoftwareFile},
    {"VideoCassetteFileMenu", "VIDEO.DB     ", "VIDEO.DB", PrintVideoFile},
}};

const MasterFile* MasterFileOf(std::string_view state) {
  for (const MasterFile& m : kMasterFiles)
    if (m.state == state) return &m;
  return nullptr;
}

void Leave(App& app) {
  app.scr.Color(7, 0);
  app.st.AbortFlag.clear();
  ClearWorkArea(app.scr);
}

}  // namespace

void DrawFileBox(App& app) {
  Screen& s = app.scr;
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

void FileMenu(App& app) {
  // A run stopped by the error handler ends Print File at once.
  if (app.st.AbortFlag == "T") return Leave(app);
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kEntries, kMenuColors, Axis::kVertical);
  bar.Remember(4, kTextCol, kHotCol);
  bar.OnHighlight([&](const Choice& c) {
    if (c.state == "SoftwareFileMenu")
      LabelSizeWarning(app.scr);
    else
      ClearLowerWorkArea(app.scr);
  });
  bar.Highlight("BusinessFileMenu");
  while (bar.Choose(app.con) == key::kEnter) {
    const std::string_view state = bar.State();
    if (const MasterFile* m = MasterFileOf(state)) {
      if (state == "SoftwareFileMenu") ClearLowerWorkArea(app.scr);
      PrintFileEntry(app, m->shown, m->file, m->printer);
      bar.Highlight(state);
    } else if (state == "TempFileMenu") {
      for (const Choice& c : kEntries)
        if (c.state != "TempFileMenu") Write(app.scr, c.row, c.hot_col, {0, 7}, c.hot);
      DrawSessionBox(app);
      SessionMenu(app, app.st.ReviewFileName, app.st.ReviewFlag);
      break;
    } else {
      break;  // Escape
    }
  }
  Leave(app);
}

}  // namespace tagger
