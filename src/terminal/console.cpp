// SPDX-License-Identifier: MIT
// The keyboard and its traps, the timed pauses and the beep, each wait blocking in
// the terminal.
#include "terminal/console.hpp"

namespace tagger {

void Console::ArmTrap(Key fkey, std::function<void()> routine) {
  Trap& t = traps_[fkey == key::kF2 ? 0 : 1];
  t.key = fkey;
  t.routine = std::move(routine);
}

Console::Trap* Console::FindTrap(Key k) {
  for (auto& t : traps_)
    if (t.key == k && t.routine) return &t;
  return nullptr;
}

const Console::Trap* Console::FindTrap(Key k) const {
  for (const auto& t : traps_)
    if (t.key == k && t.routine) return &t;
  return nullptr;
}

void Console::SetTrap(Key fkey, bool on) {
  if (Trap* t = FindTrap(fkey)) {
    t->on = on;
    if (!on) t->pending = false;
  }
}

bool Console::TrapOn(Key fkey) const {
  const Trap* t = FindTrap(fkey);
  return t && t->on;
}

std::optional<Key> Console::Take(std::optional<TimePoint> deadline) {
  std::optional<Key> k = terminal_.ReadKey(deadline);
  if (!k) return std::nullopt;
  if (Trap* t = FindTrap(*k)) {
    // A trapped key never reaches the program as a key.
    if (t->on) t->pending = true;
    return std::nullopt;
  }
  // Before the traps are armed (start-up) F2 and F3 are ordinary keys that
  // nothing handles.
  return k;
}

void Console::ServeTraps() {
  for (auto& t : traps_) {
    if (t.pending && t.on) {
      t.pending = false;
      if (before_traps_) before_traps_();
      // The routine draws elsewhere (the status panel's fields); the screen
      // it interrupted gets its cursor back, on the bar or in the field.
      const int row = screen_.CursorRow(), col = screen_.CursorCol();
      const bool visible = screen_.CursorVisible();
      t.routine();
      screen_.Locate(row, col);
      visible ? screen_.ShowCursor() : screen_.HideCursor();
    }
  }
}

void Console::DiscardTypeAhead() {
  discard_before_wait_ = false;
  Present();
  queued_.clear();
  terminal_.DiscardTypeAhead();
}

Key Console::WaitKey() { return *NextKey(std::nullopt); }

std::optional<Key> Console::WaitKeyUntil(TimePoint deadline) { return NextKey(deadline); }

std::optional<Key> Console::NextKey(std::optional<TimePoint> deadline) {
  if (discard_before_wait_) DiscardTypeAhead();
  for (;;) {
    ServeTraps();
    if (!queued_.empty()) {
      Key k = queued_.front();
      queued_.pop_front();
      return k;
    }
    if (deadline && clock_.Now() >= *deadline) return std::nullopt;
    terminal_.PresentBeforeKey(screen_);
    last_present_ = clock_.Now();
    if (auto k = Take(deadline)) return *k;
  }
}

void Console::WaitFor(Key k) {
  while (WaitKey() != k) {
  }
}

void Console::KeyPause(Millis d) { WaitKeyUntil(clock_.Now() + d); }

void Console::Pause(Millis d) {
  Present();
  terminal_.SleepUntil(clock_.Now() + d);
}

void Console::StepBoundary() {
  const TimePoint now = clock_.Now();
  const Millis every = terminal_.InputCheckInterval();
  if (every.count() > 0 && now - last_check_ < every) return;
  last_check_ = now;
  // Take in whatever has been typed, without waiting.
  for (;;) {
    auto before = clock_.Now();
    std::optional<Key> k = terminal_.ReadKey(before);
    if (!k) break;
    if (Trap* t = FindTrap(*k)) {
      if (t->on) t->pending = true;
      continue;
    }
    queued_.push_back(*k);
  }
  if (traps_[0].pending || traps_[1].pending) {
    ServeTraps();
    return;
  }
  if (clock_.Now() - last_present_ >= Millis(16)) Present();
}

void Console::Present() {
  terminal_.Present(screen_);
  last_present_ = clock_.Now();
}

}  // namespace tagger
