// SPDX-License-Identifier: MIT
// Start-up: the blue screen, the title, the about box and the three start-up
// questions, then the main screen.
#include "displays/boxes.hpp"
#include "printer/printer.hpp"
#include "shell/settings.hpp"
#include "shell/shell.hpp"
#include "tagger_version.hpp"

namespace tagger {
namespace {

// Pads to `width` columns, with an odd blank going to the right: 18 characters in 33 leave 15, so
// 7 before and 8 after. It counts bytes, so the text must be ASCII, and no longer than `width`, or
// a negative count reaches std::string.
std::string Centered(std::string_view text, int width) {
  int n = static_cast<int>(text.size());
  int left = (width - n) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - n - left, ' ');
}

void DrawAboutBox(Screen& s) {
  std::vector<std::string> rows{TopBorder(35)};
  for (const char* line : maker::kLines) rows.push_back("│" + Centered(line, 33) + "│");
  rows.push_back(Separator(35));
  // Spaced by hand: 15 columns, the 13 of the contact and 7 more make 35.
  rows.push_back(std::string("│  «  Contact: ") + maker::kContact + "  »   │");
  rows.push_back(BottomBorder(35));
  // The views point into `rows`, which must not change from here on.
  std::vector<std::string_view> views(rows.begin(), rows.end());
  DrawBox(s, {3, 3, {0, 3}, views});
}

void DrawPrinterReadyBox(Screen& s) {
  // clang-format off
  DrawBox(s, {13, 3, {15, 4},
              {TopBorder(74),
               "│  Please Take This Moment To Put Your Printer On-Line:  [Enter] Cont..  │",
               BottomBorder(74)}});
  // clang-format on
}

}  // namespace

void StartUp(App& app) {
  Screen& s = app.scr;
  s.Color(1, 1);
  s.Border(1);
  s.Cls();
  s.HideCursor();
  Write(s, 1, 1, {15, 4},
        std::string("  Pinewood Tag Composer   ≡   Release ") + kVersion + "   ≡   " +
            maker::kNotice + "  ");
  app.con.Pause(pause::kStartUp);
  app.printer.OpenPort(Port::kLpt1);
  app.st.PortName = ShownPort{};  // the default, named without a colon
  DrawAboutBox(s);
  DrawPortDefaultPanel(s);
  // Esc at once returns without writing PortName, so the default has to be set before this.
  PortDialog(app);
  DrawPrinterReadyBox(s);
  app.con.WaitFor(key::kEnter);
  DrawLabelDefaultPanel(s);
  SizeDialog(app);
  s.Color(7, 0);
  ClearScreenBody(s);
  DrawMainMenuBox(s);
  app.st.MenuState = "Center";
  // Armed only after the dialogs, which until now got F2 and F3 as plain keys and ignored them.
  // SetTrap skips a key without a routine, so arming comes before switching on.
  app.con.ArmTrap(key::kF2, [&app] { PortTrap(app); });
  app.con.ArmTrap(key::kF3, [&app] { SizeTrap(app); });
  app.con.TrapsOn();
  Write(s, 1, 1, {15, 4},
        "  Pinewood Tag Composer   ≡   Change ►  Printer Port = [F2]  Label Size = [F3]  ");
}

}  // namespace tagger
