// SPDX-License-Identifier: MIT
// Where a port leads, read once from the port table's text: a device or file by
// its path, or a print queue of the system's spooler by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tagger {

// What a target naming a print queue starts with.
inline constexpr std::string_view kQueuePrefix = "cups:";

struct PortTarget {
  enum class Kind { kPath, kQueue };
  Kind kind = Kind::kPath;
  // The device's or file's path; a queue's name.
  std::string name;
  // A queue's words after its name, as written (blank-separated).
  std::vector<std::string> words;

  // "cups:NAME WORD..." is a queue, anything else a path ("" is no device).
  static PortTarget Parse(std::string_view text);
  bool IsQueue() const { return kind == Kind::kQueue; }
  // The target as the port table spells it.
  std::string Text() const;
  friend bool operator==(const PortTarget&, const PortTarget&) = default;
};

}  // namespace tagger
