// SPDX-License-Identifier: MIT
// The main menu: the home screen's box of items (a label item a route of the
// kind table, then Print File, Align Label and Exit Program) and its key loop.
#include <array>
#include <string>
#include <vector>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "displays/status_panel.hpp"
#include "errors/error_handler.hpp"
#include "labels/entries.hpp"
#include "printfile/print_file.hpp"
#include "shell/alignment.hpp"
#include "shell/shell.hpp"

namespace tagger {
namespace {

// An item's texts: the bar (a blank, the text to 17 columns, then "► " when a
// box or a menu follows, else two blanks) and the plain text, the bar with its
// hot letter, the text's first, blank.
struct ItemText {
  std::array<char, 24> bar{}, plain{};
  std::size_t size = 0;
  constexpr ItemText() = default;
  constexpr ItemText(std::string_view text, bool arrow) {
    std::size_t n = 0;
    auto put = [&](std::string_view part) {
      for (char c : part) bar[n++] = c;
    };
    put(" ");
    put(text);
    for (std::size_t i = text.size(); i < 17; ++i) put(" ");
    put(arrow ? "► " : "  ");
    size = n;
    plain = bar;
    plain[1] = ' ';
  }
  constexpr std::string_view Bar() const { return {bar.data(), size}; }
  constexpr std::string_view Plain() const { return {plain.data(), size}; }
};

inline constexpr std::size_t kLabelItems = kLabelEntries.size();
constexpr int kFirstRow = 4;

constexpr std::array<ItemText, kLabelItems> kLabelTexts = [] {
  std::array<ItemText, kLabelItems> out{};
  for (std::size_t i = 0; i < kLabelItems; ++i)
    out[i] = ItemText(kLabelEntries[i].route, kLabelEntries[i].choice != nullptr);
  return out;
}();

// The items: a label item a row from row 4, one for each route of the kind
// table, then a separator, Print File and Align Label, a separator and Exit
// Program. Up and Down wrap through them in that order.
constexpr std::array<Choice, kLabelItems + 3> kItems = [] {
  std::array<Choice, kLabelItems + 3> out{};
  int row = kFirstRow;
  for (std::size_t i = 0; i < kLabelItems; ++i, ++row) {
    const std::string_view text = kLabelEntries[i].route;
    out[i] = {text, row, kLabelTexts[i].Bar(), 4, kLabelTexts[i].Plain(), 4, text.substr(0, 1), 5,
              {},   {}};
  }
  row += 1;
  out[kLabelItems] = {
      "PrintFile", row++, " Print File       ► ", 4, "  rint File       ► ", 4, "P", 5, {}, {}};
  out[kLabelItems + 1] = {
      "Center", row++, " Align Label      ► ", 4, " Align Label      ► ", 4, "L", 11, {}, {}};
  row += 1;
  out[kLabelItems + 2] = {
      "EndProgram", row, " Exit Program     ► ", 4, "  xit Program     ► ", 4, "E", 5, {}, {}};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].prev = out[(i + out.size() - 1) % out.size()].state;
    out[i].next = out[(i + 1) % out.size()].state;
  }
  return out;
}();
constexpr const Choice& kPrintFileItem = kItems[kLabelItems];
constexpr const Choice& kCenterItem = kItems[kLabelItems + 1];

void WriteHotLetters(Screen& s, Attr a) {
  for (const Choice& c : kItems)
    if (&c != &kPrintFileItem) Write(s, c.row, c.hot_col, a, c.hot);
}

// The main menu redisplay: the status panel, then the bar on the current item.
void Redisplay(App& app, ChoiceBar& bar) {
  DrawStatusPanel(app.scr, app.st.PortName.Text(), Name(app.st.LabelSize));
  app.scr.Color(7, 0);
  if (!bar.Find(app.st.MenuState)) app.st.MenuState = "Center";
  bar.Highlight(app.st.MenuState);
}

void StartLabelEntry(App& app, const LabelEntry& entry) {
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
  std::vector<std::string> rows{TopBorder(22)};
  const std::string separator = "│ " + Repeat("─", 18) + " │";
  // A separator where the items leave a row free.
  int last_row = kFirstRow - 1;
  for (const Choice& c : kItems) {
    if (c.row != last_row + 1) rows.push_back(separator);
    rows.push_back("│" + std::string(c.bar) + "│");
    last_row = c.row;
  }
  rows.push_back(BottomBorder(22));
  DrawBox(s, {3, 3, {0, 7}, {rows.begin(), rows.end()}});
  Write(s, kPrintFileItem.row, kPrintFileItem.hot_col, {4, 7}, kPrintFileItem.hot);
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

// What Enter on each item does.

// Print File leaves the status panel as it was.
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
  void (*run)(App&);          // nullptr: the label form of `entry`
  bool redisplay;             // the work area cleared and the status panel drawn again afterwards
  const LabelEntry* entry{};  // the label item's form
};

constexpr std::array<Action, kLabelItems + 3> kActions = [] {
  std::array<Action, kLabelItems + 3> out{};
  for (std::size_t i = 0; i < kLabelItems; ++i)
    out[i] = {kLabelEntries[i].route, nullptr, true, &kLabelEntries[i]};
  out[kLabelItems] = {"PrintFile", PrintFileAction, false};
  out[kLabelItems + 1] = {"Center", AlignAction, true};
  out[kLabelItems + 2] = {"EndProgram", ExitFlow, true};
  return out;
}();

// Runs the action of an item, then tidies up and shows the bar again.
void RunAction(App& app, ChoiceBar& bar, std::string_view state) {
  const Action* action = nullptr;
  for (const Action& a : kActions)
    if (a.state == state) action = &a;
  if (!action) return;
  try {
    if (action->entry)
      StartLabelEntry(app, *action->entry);
    else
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
  bar.Remember(kCenterItem.row, kCenterItem.plain_col, kCenterItem.hot_col);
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
