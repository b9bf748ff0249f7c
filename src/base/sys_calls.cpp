// SPDX-License-Identifier: MIT
#include "base/sys_calls.hpp"

namespace tagger::sys {
namespace {
Calls real;
Calls* current = &real;
}  // namespace

Calls& Current() { return *current; }
void Install(Calls* calls) { current = calls ? calls : &real; }

}  // namespace tagger::sys
