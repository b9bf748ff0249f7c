// SPDX-License-Identifier: MIT
// Runs an action when the scope is left, however it is left (an exception
// included): the one guard for flags, holding and the like that must be undone.
#pragma once

#include <utility>

namespace tagger {

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace tagger
