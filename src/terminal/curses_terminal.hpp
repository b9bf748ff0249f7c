// SPDX-License-Identifier: MIT
// The production terminal: the cells go out through the output layer over
// terminfo (TermPainter), keys are read and decoded by ncursesw.
// With term_caps.cpp the only place that knows about curses.
#pragma once

#include <memory>

#include "terminal/terminal.hpp"

namespace tagger {

class CursesTerminal final : public Terminal {
 public:
  // The program's own terminal: standard input and output, type from TERM.
  CursesTerminal();
  // A terminal on other descriptors and of a given type (nullptr: TERM), for
  // tests on a pseudo-terminal. Throws std::runtime_error, with a message for
  // the user, when `in_fd` or `out_fd` is not a terminal, the type is not set
  // or unknown, or it lacks what the screen needs.
  CursesTerminal(int in_fd, int out_fd, const char* type);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Sends what changed since the last call; nothing at all when the screen did
  // not change.
  void Present(const Screen& screen) override;
  // Present, unless a key is already waiting.
  void PresentBeforeKey(const Screen& screen) override;
  // Blocks in poll(2) until a key, the deadline or a resize (which redraws and
  // goes on waiting).
  std::optional<Key> ReadKey(std::optional<TimePoint> deadline) override;
  void SleepUntil(TimePoint t) override;
  void Beep() override;
  Millis InputCheckInterval() const override { return Millis(10); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tagger
