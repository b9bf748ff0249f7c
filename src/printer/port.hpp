// SPDX-License-Identifier: MIT
// The four printer ports the user chooses from, and how the screen names them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tagger {

enum class Port { kLpt1, kLpt2, kCom1, kCom2 };

inline constexpr std::array<Port, 4> kPorts{Port::kLpt1, Port::kLpt2, Port::kCom1, Port::kCom2};

// "LPT1", "LPT2", "COM1" or "COM2".
constexpr std::string_view PortSpelling(Port p) {
  constexpr std::array<std::string_view, 4> kNames{"LPT1", "LPT2", "COM1", "COM2"};
  return kNames[static_cast<std::size_t>(p)];
}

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
