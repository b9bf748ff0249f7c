// SPDX-License-Identifier: MIT
// The keyboard, the F2/F3 traps, pauses and the beep, over a Terminal and the Screen.
// Every wait for a key blocks in the terminal: nothing polls in a loop.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "base/clock.hpp"
#include "terminal/keys.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace tagger {

class Console {
 public:
  Console(Screen& screen, Terminal& terminal, Clock& clock)
      : screen_(screen), terminal_(terminal), clock_(clock) {}

  Screen& screen() { return screen_; }
  Clock& clock() { return clock_; }

  // Traps. `fkey` is key::kF2 or key::kF3. A press while the trap is on is taken
  // out of the input and its routine runs at the next step boundary (every wait
  // for a key, and StepBoundary()); a press while it is off is dropped.
  void ArmTrap(Key fkey, std::function<void()> routine);
  void SetTrap(Key fkey, bool on);
  void TrapsOn() {
    SetTrap(key::kF2, true);
    SetTrap(key::kF3, true);
  }
  void TrapsOff() {
    SetTrap(key::kF2, false);
    SetTrap(key::kF3, false);
  }
  bool TrapOn(Key fkey) const;

  // Waits for a key, serving traps meanwhile.
  Key WaitKey();
  // Waits for a key until the deadline; nullopt when it passes.
  std::optional<Key> WaitKeyUntil(TimePoint deadline);
  // Discards keys until `k` arrives.
  void WaitFor(Key k);
  // Waits at most `d` for any key, which is discarded.
  void KeyPause(Millis d);
  // A timed pause that reads no key.
  void Pause(Millis d);
  // A step boundary of work that reads no key (between the labels of a batch
  // run): takes in what was typed, serves trap presses, and shows the screen at
  // most about 60 times a second.
  void StepBoundary();
  // Shows the screen now.
  void Present();
  // Shows the screen, then drops every key typed before this moment and not yet
  // read (queued by a step boundary or waiting in the terminal). F2 and F3
  // presses noted meanwhile are kept.
  void DiscardTypeAhead();
  // The next wait for a key discards type-ahead first (the question that comes
  // after a fault is answered only by keys pressed after it appeared).
  void DiscardBeforeNextWait() { discard_before_wait_ = true; }
  void Beep() { terminal_.Beep(); }
  // Runs before a trap routine is served (output held back goes out first).
  void BeforeTraps(std::function<void()> hook) { before_traps_ = std::move(hook); }

 private:
  struct Trap {
    Key key = 0;
    std::function<void()> routine;
    bool on = false;
    bool pending = false;
  };
  Trap* FindTrap(Key k);
  const Trap* FindTrap(Key k) const;
  // The next key, serving the traps first; none once `deadline` has passed
  // (never without one).
  std::optional<Key> NextKey(std::optional<TimePoint> deadline);
  // Takes one key from the terminal; trap keys are noted or dropped. Returns the
  // key when it is an ordinary one.
  std::optional<Key> Take(std::optional<TimePoint> deadline);
  void ServeTraps();

  Screen& screen_;
  Terminal& terminal_;
  Clock& clock_;
  Trap traps_[2];
  std::deque<Key> queued_;
  TimePoint last_present_{};
  TimePoint last_check_{};
  std::function<void()> before_traps_;
  bool discard_before_wait_ = false;
};

}  // namespace tagger
