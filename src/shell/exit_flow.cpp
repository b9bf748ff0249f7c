// SPDX-License-Identifier: MIT
// Leaving the program: "Kill Temp File?" then "Exit Program?".
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "errors/error_handler.hpp"
#include "printer/printer.hpp"
#include "records/record_files.hpp"
#include "shell/shell.hpp"

namespace tagger {
namespace {

constexpr std::array<Choice, 2> kKill{{
    {"YesKill", 8, "  Yes  ", 54, "   es  ", 54, "Y", 56, "NoKill", "NoKill"},
    {"NoKill", 8, "  No  ", 61, "   o  ", 61, "N", 63, "YesKill", "YesKill"},
}};
constexpr std::array<Choice, 2> kExit{{
    {"YesYN", 8, "  Yes  ", 54, "   es  ", 54, "Y", 56, "NoYN", "NoYN"},
    {"NoYN", 8, "  No  ", 61, "   o  ", 61, "N", 63, "YesYN", "YesYN"},
}};

void DrawQuestionBox(Screen& s, std::string_view question_row) {
  // clang-format off
  DrawBox(s, {6, 35, {15, 4},
              {TopBorder(35), EmptyRow(35), question_row, EmptyRow(35), BottomBorder(35)}});
  // clang-format on
  Write(s, 8, 61, {0, 7}, "  No  ");
  Write(s, 8, 56, {14, 4}, "Y");
}

// Runs a Yes/No question starting on No; true for Enter on Yes.
bool AskYesNo(App& app, std::span<const Choice> choices) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, choices, kRedQuestionColors, Axis::kHorizontal);
  bar.Remember(8, 61, 63);
  bar.Highlight(choices[1].state);
  return bar.Choose(app.con) == key::kEnter && bar.Current() == &choices[0];
}

}  // namespace

void ExitFlow(App& app) {
  DrawQuestionBox(app.scr, "│  Kill Temp File?   Yes    No    │");
  bool killed = AskYesNo(app, kKill);
  if (killed) {
    app.st.AbortFlag = true;
    app.files.CloseAll();
    app.printer.Close();
    try {
      app.files.DeleteTmpFiles();
    } catch (const GivenUp&) {
      // The disk kept refusing: say that the session files are still there
      // before the main menu comes back.
      app.err.Tell("Given Up: Temp Files Not Deleted/Press [Esc]");
      throw;
    }
  }
  DrawQuestionBox(app.scr, "│  Exit Program?     Yes    No    │");
  if (AskYesNo(app, kExit)) app.err.EndProgram();
  if (killed) {
    // Staying in the program: printing and Print File work again. F2 may have
    // opened the port meanwhile; then it stays as it is.
    app.printer.ReopenPort(app.st.PortName.port);
    app.st.AbortFlag = false;
  }
}

}  // namespace tagger
