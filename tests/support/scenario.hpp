// SPDX-License-Identifier: MIT
// Runs the whole program on a virtual screen with scripted keys, in virtual time,
// with real files in a temporary directory and every port pointed at a plain file.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "base/clock.hpp"
#include "printer/ports.hpp"
#include "support/temp_dir.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace tagger::testing {

// Thrown when the script has no key left and the program waits for one.
struct ScriptEnd {};

class ScriptedTerminal final : public Terminal {
 public:
  explicit ScriptedTerminal(VirtualClock& clock) : clock_(clock) {}

  void Push(Key k) { script_.emplace_back(k); }
  // A key typed ahead: read like any other, unless the program discards
  // type-ahead first. (Other keys of the script stand for keys pressed when
  // the program waits for them, and are never discarded.)
  void PushAhead(Key k) { script_.emplace_back(Ahead{k}); }
  void DiscardTypeAhead() override;
  int discarded() const { return discarded_; }
  // Runs `action` when the program reads its way to this point of the script.
  void Then(std::function<void()> action) { script_.emplace_back(std::move(action)); }
  bool Empty() const { return script_.empty(); }
  // Keys made up on demand once the script is empty: asked with the deadline of
  // the wait (none for a wait without end); nullopt lets the wait go on as if
  // the script had run out.
  using Generator = std::function<std::optional<Key>(std::optional<TimePoint> deadline)>;
  void Generate(Generator gen) { generator_ = std::move(gen); }

  void Present(const Screen&) override { ++presents_; }
  std::optional<Key> ReadKey(std::optional<TimePoint> deadline) override;
  void SleepUntil(TimePoint t) override { clock_.AdvanceTo(t); }
  void Beep() override { ++beeps_; }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }

 private:
  VirtualClock& clock_;
  struct Ahead {
    Key key;
  };
  std::deque<std::variant<Key, std::function<void()>, Ahead>> script_;
  int discarded_ = 0;
  Generator generator_;
  int beeps_ = 0;
  int presents_ = 0;
};

class Scenario {
 public:
  Scenario();
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Keys, in order.
  Scenario& Keys(std::initializer_list<Key> keys);
  // Keys typed ahead of the moment the program reads them (see PushAhead).
  Scenario& TypeAhead(std::initializer_list<Key> keys);
  // Each character of a text (code page 437 bytes) as a key.
  Scenario& Type(std::string_view bytes);
  Scenario& Then(std::function<void()> action);
  // The start-up questions accepted as they stand: the main menu comes next.
  Scenario& StartUp();

  // Runs the program until the script runs out (returns -1) or the program
  // ends (returns its exit status).
  int Run();

  Screen& screen() { return screen_; }
  ScriptedTerminal& terminal() { return terminal_; }
  VirtualClock& clock() { return clock_; }
  PortTable& ports() { return ports_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The text shown at a place, as UTF-8.
  std::string Text(int row, int col, int len) const;
  std::string Row(int row) const { return Text(row, 1, 80); }
  // Foreground and background at a cell, as "fg/bg".
  std::string ColorAt(int row, int col) const;
  // True when every cell of the range has these colours.
  bool AllColored(int row, int from, int to, int fg, int bg) const;

  // What the printer received so far.
  std::string Printed() const;
  std::filesystem::path PrinterPath() const { return dir_ / "printer.out"; }
  // A file of the working directory; "" when missing.
  std::string File(const std::string& name) const;
  void WriteFile(const std::string& name, std::string_view bytes) const;
  bool Exists(const std::string& name) const;

 private:
  TempDir temp_{"tagger-test"};
  std::filesystem::path dir_ = temp_.path();
  Screen screen_;
  VirtualClock clock_;
  ScriptedTerminal terminal_{clock_};
  PortTable ports_;
};

}  // namespace tagger::testing
