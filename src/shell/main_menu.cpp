// SPDX-License-Identifier: MIT
// The main menu: the home screen's box of seven items and its key loop.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "errors/error_handler.hpp"
#include "labels/entries.hpp"
#include "printfile/print_file.hpp"
#include "shell/alignment.hpp"
#include "shell/shell.hpp"

namespace tagger {
namespace {

// clang-format off
constexpr std::array<Choice, 7> kItems{{
    {"Address", 4, " Address          ► ", 4, "  ddress          ► ", 4, "A", 5, "EndProgram", "Freestyle"},
    {"Freestyle", 5, " Freestyle          ", 4, "  reestyle          ", 4, "F", 5, "Address", "Software"},
    {"Software", 6, " Software         ► ", 4, "  oftware         ► ", 4, "S", 5, "Freestyle", "VideoCassette"},
    {"VideoCassette", 7, " VideoCassette      ", 4, "  ideoCassette      ", 4, "V", 5, "Software", "PrintFile"},
    {"PrintFile", 9, " Print File       ► ", 4, "  rint File       ► ", 4, "P", 5, "VideoCassette", "Center"},
    {"Center", 10, " Align Label      ► ", 4, " Align Label      ► ", 4, "L", 11, "PrintFile", "EndProgram"},
    {"EndProgram", 12, " Exit Program     ► ", 4, "  xit Program     ► ", 4, "E", 5, "Center", "Address"},
}};
// clang-format on

void WriteHotLetters(Screen& s, Attr a) {
  for (const Choice& c : kItems)
    if (c.state != "PrintFile") Write(s, c.row, c.hot_col, a, c.hot);
}

// The main menu redisplay: the status panel, then the bar on the current item.
void Redisplay(App& app, ChoiceBar& bar) {
  DrawStatusPanel(app.scr, app.st.PortName.Text(), Name(app.st.LabelSize));
  app.scr.Color(7, 0);
  if (!bar.Find(app.st.MenuState)) app.st.MenuState = "Center";
  bar.Highlight(app.st.MenuState);
}

template <const LabelEntry& entry>
void StartLabelEntry(App& app) {
  Write(app.scr, status::kRowFile, status::kColFile, {0, 3}, entry.file_field);
  DrawLabelFormFrame(app.scr);
  RunLabelEntry(app, entry);
}

void RunPrintFile(App& app) {
  ErrorHandler::Scope scope(app.err, Rule::kPrintFile);
  // The stop mark tells a retried FileMenu that its batch run was stopped. One
  // found here is stale: a printer fault after a time-out outside Print File
  // takes the batch message and sets it, and it must not end this new Print
  // File before its menu shows.
  app.st.AbortFlag = false;
  // The main menu's hot letters are dimmed while Print File runs.
  WriteHotLetters(app.scr, {0, 7});
  DrawFileBox(app.scr);
  for (;;) {
    try {
      FileMenu(app);
      return;
    } catch (const AbandonPrintFile& abandon) {
      if (!abandon.retry) return;
    }
  }
}

}  // namespace

void DrawMainMenuBox(Screen& s) {
  // clang-format off
  DrawBox(s, {3, 3, {0, 7},
              {"┌────────────────────┐", "│ Address          ► │", "│ Freestyle          │",
               "│ Software         ► │", "│ VideoCassette      │", "│ ────────────────── │",
               "│ Print File       ► │", "│ Align Label      ► │", "│ ────────────────── │",
               "│ Exit Program     ► │", "└────────────────────┘"}});
  // clang-format on
  Write(s, 9, 5, {4, 7}, "P");
  WriteHotLetters(s, {4, 7});
  s.Color(7, 0);
}

void DrawLabelFormFrame(Screen& s) {
  std::string empty = EmptyRow(48);
  // clang-format off
  DrawBox(s, {3, 29, {15, 3},
              {TopBorder(48), empty, empty, empty, empty, empty, empty, empty, Separator(48), empty,
               BottomBorder(48)}});
  // clang-format on
}

namespace {

// What Enter on an item does. Print File leaves the status panel as it was.
void PrintFileAction(App& app) {
  RunPrintFile(app);
  app.scr.HideCursor();
  WriteHotLetters(app.scr, {4, 7});
}

void AlignAction(App& app) {
  Write(app.scr, status::kRowFile, status::kColFile, {0, 3}, "Align Label");
  AlignLabel(app);
}

struct Action {
  std::string_view state;
  void (*run)(App&);
  bool redisplay;  // the work area cleared and the status panel drawn again afterwards
};

constexpr std::array<Action, 7> kActions{{
    {"Address", StartLabelEntry<kAddressEntry>, true},
    {"Freestyle", StartLabelEntry<kFreestyleEntry>, true},
    {"Software", StartLabelEntry<kSoftwareEntry>, true},
    {"VideoCassette", StartLabelEntry<kVideoEntry>, true},
    {"PrintFile", PrintFileAction, false},
    {"Center", AlignAction, true},
    {"EndProgram", ExitFlow, true},
}};

// Runs the action of an item, then tidies up and shows the bar again.
void RunAction(App& app, ChoiceBar& bar, std::string_view state) {
  const Action* action = nullptr;
  for (const Action& a : kActions)
    if (a.state == state) action = &a;
  if (!action) return;
  try {
    action->run(app);
    if (!action->redisplay) {
      app.st.MenuState = std::string(action->state);
      ClearWorkArea(app.scr);
      bar.Highlight(action->state);
      return;
    }
  } catch (const BackToMainMenu&) {
    // The work could not go on; whatever it had switched off is on again.
    app.con.TrapsOn();
    app.st.DiskFlag = false;
  }
  app.scr.HideCursor();
  ClearWorkArea(app.scr);
  Redisplay(app, bar);
}

}  // namespace

void MainMenu(App& app) {
  ChoiceBar bar(app.scr, kItems, kMenuColors, Axis::kVertical);
  bar.Remember(10, 4, 11);
  Redisplay(app, bar);
  for (;;) {
    app.scr.HideCursor();
    if (app.st.OutOfStepFlag) {
      // The printer dropped output and could not say how much.
      app.st.OutOfStepFlag = false;
      app.err.Tell("Printer Out Of Step: Align Label/Press [Esc]");
      ClearWorkArea(app.scr);
    }
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      RunAction(app, bar, app.st.MenuState);
    } else if (k == key::kEsc) {
      RunAction(app, bar, "EndProgram");
    } else if (bar.Move(k)) {
      app.st.MenuState = std::string(bar.State());
    }
  }
}

}  // namespace tagger
