// SPDX-License-Identifier: MIT
// What every test process sets up before its first test, as the program's main
// does: a broken pipe gives EPIPE instead of killing the process.
#include "base/sys_calls.hpp"

namespace {

const bool kPipesIgnored = [] {
  tagger::sys::IgnoreBrokenPipes();
  return true;
}();

}  // namespace
