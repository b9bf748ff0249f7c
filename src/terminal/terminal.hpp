// SPDX-License-Identifier: MIT
// What the program needs from a terminal: show the cells, hand over keys, beep.
// The production backend drives ncursesw; tests use a scripted one.
#pragma once

#include <optional>

#include "base/clock.hpp"
#include "terminal/keys.hpp"

namespace tagger {

class Screen;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the cells. Called before each wait.
  virtual void Present(const Screen& screen) = 0;
  // The same before a wait for a key; a backend may leave the picture out
  // while keys typed ahead are waiting, as they will change the screen again.
  virtual void PresentBeforeKey(const Screen& screen) { Present(screen); }
  // Waits for the next key until the deadline (forever without one). Returns
  // nullopt when the deadline passes first. A deadline in the past only checks.
  virtual std::optional<Key> ReadKey(std::optional<TimePoint> deadline) = 0;
  // Waits until the time without taking keys (they stay queued).
  virtual void SleepUntil(TimePoint t) = 0;
  virtual void Beep() = 0;
  // Drops the keys typed so far and not yet read (a fault box is answered only
  // by keys pressed after it appeared). By default: reads and drops whatever a
  // check without waiting finds.
  virtual void DiscardTypeAhead() {
    while (ReadKey(TimePoint{})) {
    }
  }
  // How often work that reads no key should look for typed keys. A real
  // terminal costs a system call a look, so a batch run looks only now and then.
  virtual Millis InputCheckInterval() const { return Millis(0); }
};

}  // namespace tagger
