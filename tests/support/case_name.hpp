// SPDX-License-Identifier: MIT
// Names for parameterised test cases, made of what gtest allows.
#pragma once

#include <string>

namespace tagger::testing {

// `name` with every character but letters, digits and '_' turned into '_'.
inline std::string CaseNameOf(std::string name) {
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by its parameter's `name`.
inline constexpr auto ByCaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace tagger::testing
