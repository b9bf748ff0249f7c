// SPDX-License-Identifier: MIT
// The real system calls behind the seam, and the process's one disposition of SIGPIPE.
#include "base/sys_calls.hpp"

#include <csignal>

namespace tagger::sys {
namespace {
Calls real;
Calls* current = &real;
}  // namespace

Calls& Current() { return *current; }
void Install(Calls* calls) { current = calls ? calls : &real; }

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace tagger::sys
