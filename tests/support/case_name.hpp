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

}  // namespace tagger::testing
