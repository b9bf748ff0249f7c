// SPDX-License-Identifier: MIT
// Ports named as the screen names them, for tables of cases: "LPT1" is the
// bare start-up default, "LPT1:" a port the user chose.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "printer/port.hpp"

namespace tagger::testing {

inline ShownPort ShownAs(std::string_view text) {
  for (Port p : kPorts)
    if (text.substr(0, 4) == PortSpelling(p)) return {p, text.size() > 4};
  ADD_FAILURE() << "no port is named " << text;
  return {};
}

inline Port PortNamed(std::string_view text) { return ShownAs(text).port; }

}  // namespace tagger::testing
