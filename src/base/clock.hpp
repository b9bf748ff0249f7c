// SPDX-License-Identifier: MIT
// Time behind the platform boundary, so tests run pauses and time-outs in virtual time.
#pragma once

#include <chrono>

namespace tagger {

using TimePoint = std::chrono::steady_clock::time_point;
using Millis = std::chrono::milliseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
};

// A clock that only moves when told to.
class VirtualClock final : public Clock {
 public:
  TimePoint Now() override { return now_; }
  void Advance(std::chrono::nanoseconds d) { now_ += d; }
  void AdvanceTo(TimePoint t) {
    if (t > now_) now_ = t;
  }

 private:
  TimePoint now_{};
};

}  // namespace tagger
