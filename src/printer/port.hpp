// SPDX-License-Identifier: MIT
// The four printer ports the user chooses from, and how the screen names them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tagger {

enum class Port { kLpt1, kLpt2, kCom1, kCom2 };

inline constexpr std::array<Port, 4> kPorts{Port::kLpt1, Port::kLpt2, Port::kCom1, Port::kCom2};

// Every spelling of a port, one row each.
struct PortInfo {
  Port port;
  // The start-up dialog's entry: the key that chooses it, '-', the port's name
  // ("1-LPT1"); the name alone is how the ports file, the help, the Port field
  // and the Device Out box spell it.
  std::string_view dialog;
  // The F2 change's entry, the Port field as wide as it is ("LPT1:       ").
  std::string_view field;
  constexpr std::string_view name() const { return dialog.substr(2); }
  constexpr std::string_view key() const { return dialog.substr(0, 1); }
};

// Indexed by Port.
inline constexpr std::array<PortInfo, 4> kPortRows{{
    {Port::kLpt1, "1-LPT1", "LPT1:       "},
    {Port::kLpt2, "2-LPT2", "LPT2:       "},
    {Port::kCom1, "3-COM1", "COM1:       "},
    {Port::kCom2, "4-COM2", "COM2:       "},
}};

constexpr bool PortRowsInOrder() {
  for (std::size_t i = 0; i < kPortRows.size(); ++i) {
    const PortInfo& p = kPortRows[i];
    if (p.port != kPorts[i] || p.dialog[1] != '-' || p.field.size() != 12 ||
        p.field.substr(0, p.name().size()) != p.name() || p.field[p.name().size()] != ':')
      return false;
  }
  return true;
}
static_assert(PortRowsInOrder(), "a port's row is at its index, its spellings agree");

constexpr const PortInfo& Info(Port p) { return kPortRows[static_cast<std::size_t>(p)]; }

// "LPT1", "LPT2", "COM1" or "COM2".
constexpr std::string_view PortSpelling(Port p) { return Info(p).name(); }

// The port as the Port field and the device-out box name it: the start-up
// default bare ("LPT1"), a port the user chose with its colon ("LPT1:").
struct ShownPort {
  Port port = Port::kLpt1;
  bool chosen = false;
  std::string Text() const {
    std::string t(PortSpelling(port));
    if (chosen) t += ':';
    return t;
  }
  friend bool operator==(const ShownPort&, const ShownPort&) = default;
};

}  // namespace tagger
