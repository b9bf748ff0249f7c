// The production terminal: the cells shown through ncursesw. The only place that
// knows about curses.
#pragma once

#include <memory>

#include "platform/terminal.hpp"

namespace tagger {

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const Screen& screen) override;
  std::optional<Key> ReadKey(std::optional<TimePoint> deadline) override;
  void SleepUntil(TimePoint t) override;
  void Beep() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tagger
