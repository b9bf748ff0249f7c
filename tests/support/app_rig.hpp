// SPDX-License-Identifier: MIT
// An App built by hand on a virtual screen with scripted keys, for driving the
// error handler, the printer, the record files, the field editor and the settings dialogs
// directly; the fuzz targets build theirs on it too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "errors/error_handler.hpp"
#include "printer/printer.hpp"
#include "records/record_files.hpp"
#include "support/scenario.hpp"
#include "terminal/console.hpp"

namespace tagger::testing {

// Keeps a text copy of the screen at every Present, so a test can see what was
// shown during a pause that reads no key.
class RecordingTerminal final : public Terminal {
 public:
  explicit RecordingTerminal(ScriptedTerminal& inner) : inner_(inner) {}
  void Present(const Screen& s) override {
    if (!recording) return inner_.Present(s);
    std::string text;
    for (int r = 1; r <= Screen::kRows; ++r) text += s.RowText(r) + "\n";
    shown.push_back(std::move(text));
    inner_.Present(s);
  }
  std::optional<Key> ReadKey(std::optional<TimePoint> d) override { return inner_.ReadKey(d); }
  void SleepUntil(TimePoint t) override { inner_.SleepUntil(t); }
  void Beep() override { inner_.Beep(); }
  void DiscardTypeAhead() override { inner_.DiscardTypeAhead(); }
  std::vector<std::string> shown;
  bool recording = true;  // off where only speed matters (the fuzz targets)

 private:
  ScriptedTerminal& inner_;
};

struct AppRig {
  explicit AppRig(PortTable ports, std::filesystem::path dir)
      : printer(handler, std::move(ports)), files(handler, std::move(dir)) {
    handler.Attach(app);
    // As the program wires them.
    files.BeforeFailure([this] { printer.FlushHeld(); });
    printer.BeforeWaiting([this] { con.Present(); });
  }

  ScriptedTerminal& Keys(std::initializer_list<Key> keys) {
    for (Key k : keys) script.Push(k);
    return script;
  }
  void Then(std::function<void()> action) { script.Then(std::move(action)); }

  std::string Text(int row, int col, int len) const { return scr.RowText(row, col, col + len - 1); }
  std::string ColorAt(int row, int col) const {
    const Cell& c = scr.At(row, col);
    return std::to_string(c.fg) + "/" + std::to_string(c.bg);
  }
  bool AllColored(int row, int from, int to, int fg, int bg) const {
    for (int c = from; c <= to; ++c)
      if (scr.At(row, c).fg != fg || scr.At(row, c).bg != bg) return false;
    return true;
  }

  Screen scr;
  VirtualClock clock;
  ScriptedTerminal script{clock};
  RecordingTerminal term{script};
  Console con{scr, term, clock};
  ErrorHandler handler;
  Printer printer;
  RecordFiles files;
  State st;
  App app{con, scr, printer, files, st, handler};
};

}  // namespace tagger::testing
