// SPDX-License-Identifier: MIT
// The printer port: the start-up port dialog and the F2 port change.
#include <array>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "errors/error_handler.hpp"
#include "printer/printer.hpp"
#include "shell/settings.hpp"

namespace tagger {
namespace {

constexpr std::array<Choice, 4> kDialogChoices{{
    {"Port1", 9, "1-LPT1", 44, "-LPT1", 45, "1", 44, "Port4", "Port2"},
    {"Port2", 9, "2-LPT2", 52, "-LPT2", 53, "2", 52, "Port1", "Port3"},
    {"Port3", 9, "3-COM1", 61, "-COM1", 62, "3", 61, "Port2", "Port4"},
    {"Port4", 9, "4-COM2", 69, "-COM2", 70, "4", 69, "Port3", "Port1"},
}};

// The F2 choices are the Port field itself, 12 characters, written in 0 on 7.
constexpr std::array<Choice, 4> kChangeChoices{{
    {"Port1F2", 19, "LPT1:       ", 11, "", 11, "", 11, "Port4F2", "Port2F2"},
    {"Port2F2", 19, "LPT2:       ", 11, "", 11, "", 11, "Port1F2", "Port3F2"},
    {"Port3F2", 19, "COM1:       ", 11, "", 11, "", 11, "Port2F2", "Port4F2"},
    {"Port4F2", 19, "COM2:       ", 11, "", 11, "", 11, "Port3F2", "Port1F2"},
}};
constexpr ChoiceColors kFieldColors{{0, 3}, {0, 3}, {0, 7}};

// "Port1" and "Port1F2" both lead to LPT1: the choices are in port order.
Port PortOf(std::string_view state) { return kPorts[static_cast<std::size_t>(state[4] - '1')]; }

}  // namespace

void DrawPortDefaultPanel(Screen& s) {
  DrawBox(s,
          {3,
           42,
           {0, 3},
           {TopBorder(35), "│  Printing Port Default =  LPT1  │", "│  " + Repeat("─", 29) + "  │",
            "│  Press [Esc] To Accept Default  │", "│   Or Change Default With Menu   │",
            Separator(35), "│          -LPT2    -COM1   -COM2 │", BottomBorder(35)}});
  Write(s, 9, 44, {0, 7}, "1-LPT1");
  Write(s, 9, 52, {15, 3}, "2");
  Write(s, 9, 61, {15, 3}, "3");
  Write(s, 9, 69, {15, 3}, "4");
}

void PortDialog(App& app) {
  app.scr.HideCursor();
  app.printer.Close();
  app.printer.OpenPort(Port::kLpt1);
  ChoiceBar bar(app.scr, kDialogChoices, {{0, 3}, {15, 3}, {0, 7}}, Axis::kHorizontal);
  bar.Remember(9, 42, 44);
  bar.Highlight("Port1");
  for (;;) {
    app.st.PrintFlag = false;
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      const Port port = PortOf(bar.State());
      app.printer.Close();
      app.st.PortName = {port, true};
      app.printer.OpenPort(port);
      if (!app.st.PrintFlag) return;
      // The handler has shown the device-out box. Back on LPT1, and the Port
      // field names the device that is really open.
      app.printer.Close();
      app.st.PortName = {Port::kLpt1, true};
      app.printer.OpenPort(Port::kLpt1);
      bar.Highlight(bar.State());
    } else if (k == key::kEsc) {
      return;
    } else {
      bar.Move(k);
    }
  }
}

void PortChange(App& app, ShownPort& port_name) {
  bool failed = false;
  ErrorHandler::Local local(app.err, [&](Failure c) {
    app.con.Beep();
    failed = true;
    if (!PrinterGone(c)) {
      // Anything else ends the program on a cleared cyan screen.
      app.scr.Color(0, 3);
      app.scr.Cls();
      app.err.Halt();
    }
    return Resolution::kContinue;
  });
  app.scr.HideCursor();
  const ShownPort before = port_name;
  bool tried = false;  // a failed choice has left channel 2 closed
  ChoiceBar bar(app.scr, kChangeChoices, kFieldColors, Axis::kVertical);
  bar.Remember(19, 11, 11);
  bar.Highlight(kChangeChoices[static_cast<std::size_t>(port_name.port)].state);
  for (;;) {
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      port_name = {PortOf(bar.State()), true};
      failed = false;
      tried = true;
      app.printer.Close();
      app.printer.OpenPort(port_name.port);
      if (!failed) {
        if (app.st.OutOfStepFlag) {
          // The printer left behind dropped output it could not count, or a
          // label it still owes lines to: said where the change was made, in
          // the shape of "Cannot Open", until a key or the end of a pause.
          app.st.OutOfStepFlag = false;
          Write(app.scr, 19, 11, {0, 7}, "Align Label ");
          Park(app.scr, 19, 11);
          app.con.KeyPause(pause::kKeyPause);
        }
        Write(app.scr, 19, 11, {0, 3}, bar.Current()->bar);
        return;
      }
      Write(app.scr, 19, 11, {0, 7}, "Cannot Open ");
      Park(app.scr, 19, 11);
      app.con.Pause(pause::kCannotOpen);
      bar.Highlight(bar.State());
    } else if (k == key::kEsc) {
      // A way out when no port opens: back to the port that was open before.
      port_name = before;
      if (tried) {
        app.printer.Close();
        app.printer.OpenPort(port_name.port);
      }
      std::string field = port_name.Text();
      field.resize(12, ' ');
      WriteBytes(app.scr, 19, 11, {0, 3}, field);
      return;
    } else if (k == key::kUp || k == key::kDown) {
      bar.Move(k);
    }
  }
}

void PortTrap(App& app) {
  app.con.TrapsOff();
  PortChange(app, app.st.PortName);
  app.con.TrapsOn();
}

}  // namespace tagger
