// SPDX-License-Identifier: MIT
// The one reading of a port table's target text.
#include "printer/port_target.hpp"

namespace tagger {

// Splits a target's text into kind, name and words, which Text joins again; a path is kept whole,
// blanks included, since only a queue has words.
PortTarget PortTarget::Parse(std::string_view text) {
  PortTarget t;
  if (!text.starts_with(kQueuePrefix)) {
    t.name = std::string(text);
    return t;
  }
  t.kind = Kind::kQueue;
  text.remove_prefix(kQueuePrefix.size());
  constexpr std::string_view kBlanks = " \t";
  std::size_t end = text.find_first_of(kBlanks);
  t.name = std::string(text.substr(0, end));
  while (end != std::string_view::npos) {
    const std::size_t start = text.find_first_not_of(kBlanks, end);
    // Blanks at the end of the text stop the loop here, so no empty word is stored.
    if (start == std::string_view::npos) break;
    end = text.find_first_of(kBlanks, start);
    t.words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
  }
  return t;
}

std::string PortTarget::Text() const {
  if (!IsQueue()) return name;
  // Blanks between words come back as one space each: "cups:Q \t raw" gives "cups:Q raw", which
  // parses to an equal target.
  std::string s = std::string(kQueuePrefix) + name;
  for (const std::string& w : words) s += ' ' + w;
  return s;
}

}  // namespace tagger
