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

// Where the start-up dialog's entries stand on its row 9, in port order.
constexpr std::array<int, 4> kDialogCols{44, 52, 61, 69};

// The start-up dialog's entries ("1-LPT1": the key, then the plain text) and
// the F2 change's (the Port field itself, 12 characters, written in 0 on 7),
// a port's row each, in port order; the arrows wrap.
constexpr std::array<Choice, 4> PortChoices(bool dialog) {
  std::array<Choice, 4> out{};
  for (std::size_t i = 0; i < kPortRows.size(); ++i) {
    const PortInfo& p = kPortRows[i];
    if (dialog) {
      const int col = kDialogCols[i];
      out[i] = {p.dialog, 9, p.dialog, col, p.dialog.substr(1), col + 1, p.key(), col, {}, {}};
    } else {
      out[i] = {p.field, 19, p.field, 11, "", 11, "", 11, {}, {}};
    }
    out[i].port = &p;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].prev = out[(i + out.size() - 1) % out.size()].state;
    out[i].next = out[(i + 1) % out.size()].state;
  }
  return out;
}

constexpr std::array<Choice, 4> kDialogChoices = PortChoices(true);
constexpr std::array<Choice, 4> kChangeChoices = PortChoices(false);
constexpr ChoiceColors kFieldColors{{0, 3}, {0, 3}, {0, 7}};

}  // namespace

void DrawPortDefaultPanel(Screen& s) {
  DrawBox(s,
          {3,
           42,
           {0, 3},
           {TopBorder(35), "│  Printing Port Default =  LPT1  │", "│  " + Repeat("─", 29) + "  │",
            "│  Press [Esc] To Accept Default  │", "│   Or Change Default With Menu   │",
            Separator(35), "│          -LPT2    -COM1   -COM2 │", BottomBorder(35)}});
  // LPT1 highlighted, the others' keys.
  for (const Choice& c : kDialogChoices)
    if (c.port->port == Port::kLpt1)
      Write(s, c.row, c.bar_col, {0, 7}, c.bar);
    else
      Write(s, c.row, c.hot_col, {15, 3}, c.hot);
}

void PortDialog(App& app) {
  app.scr.HideCursor();
  app.printer.Close();
  app.printer.OpenPort(Port::kLpt1);
  ChoiceBar bar(app.scr, kDialogChoices, {{0, 3}, {15, 3}, {0, 7}}, Axis::kHorizontal);
  bar.Remember(9, 42, 44);
  bar.Highlight(Info(Port::kLpt1).dialog);
  for (;;) {
    app.st.PrintFlag = false;
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      const Port port = bar.Current()->port->port;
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
  bar.Highlight(Info(port_name.port).field);
  for (;;) {
    Key k = app.con.WaitKey();
    if (k == key::kEnter) {
      port_name = {bar.Current()->port->port, true};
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
