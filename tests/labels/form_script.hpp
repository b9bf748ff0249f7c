// SPDX-License-Identifier: MIT
// Key scripts shared by the label form tests: filling a form's fields and
// answering the Save / Print / Revise questions.
#pragma once

#include <string>
#include <vector>

#include "support/scenario.hpp"

namespace tagger::testing {

// Types each value into the next field and ends it with Enter.
inline Scenario& Fill(Scenario& s, const std::vector<std::string>& values) {
  for (const std::string& v : values) s.Type(v).Keys({key::kEnter});
  return s;
}

// Save Yes, Print Yes, one copy, then Exit at "Revise This Entry?".
inline Scenario& SavePrintOneAndLeave(Scenario& s) {
  return s.Keys({key::kEnter, key::kEnter}).Type("1").Keys({key::kEnter, key::kEsc});
}

// Start-up with the size dialog answered "1 Inch", "1-1/2 Inch" or "2-3/4 Inch".
inline Scenario& StartUpWithSize(Scenario& s, const std::string& size) {
  s.Keys({key::kEsc, key::kEnter});
  if (size == "1-1/2 Inch") return s.Keys({key::kRight, key::kEnter});
  if (size == "2-3/4 Inch") return s.Keys({key::kLeft, key::kEnter});
  return s.Keys({key::kEsc});
}

// Printer lines, each with its CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

inline std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline const std::string kDashes(32, '-');
inline const std::string kSo = "\x1b\x0e";  // double width for the rest of the line

}  // namespace tagger::testing
