// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the ports file parser: it must never crash, a
// refusal is one line that shows no control byte, and a file it takes leads
// only known ports to clean targets (a queue name and its words, or a path
// without control bytes or surrounding blanks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "printer/port_map.hpp"

namespace {

bool HasControlByte(std::string_view s, bool tab_allowed) {
  for (unsigned char c : s)
    if ((c < 0x20 && !(tab_allowed && c == '\t')) || c == 0x7f) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tagger::PortMap map = tagger::ParsePortMap(text, "f", "/home/u");
  if (!map.error.empty()) {
    if (!map.targets.empty() || HasControlByte(map.error, false)) __builtin_trap();
    if (!map.error.starts_with("f:")) __builtin_trap();
    return 0;
  }
  for (const auto& [port, target] : map.targets) {
    if (port != "LPT1:" && port != "LPT2:" && port != "COM1:" && port != "COM2:") __builtin_trap();
    if (target.empty() || HasControlByte(target, true)) __builtin_trap();
    if (target.front() == ' ' || target.back() == ' ' || target.back() == '\t') __builtin_trap();
    if (target.starts_with(tagger::kQueuePrefix)) {
      // The queue's name, then the words that say what it gets.
      std::string_view name = std::string_view(target).substr(tagger::kQueuePrefix.size());
      name = name.substr(0, name.find_first_of(" \t"));
      if (name.empty() || name.find_first_of("/#") != std::string_view::npos) __builtin_trap();
    } else if (target.front() != '/') {
      __builtin_trap();
    }
  }
  // The same text gives the same map.
  const tagger::PortMap again = tagger::ParsePortMap(text, "f", "/home/u");
  if (again.targets != map.targets || again.error != map.error) __builtin_trap();
  return 0;
}
