// SPDX-License-Identifier: MIT
// The ports file: where each of LPT1, LPT2, COM1 and COM2 leads when the fixed
// device list is not what this machine has. One line a port,
//   LPT1 = cups:Label_Printer     (a print queue of the spooler, by name)
//   COM1 = /dev/ttyUSB0           (a device or a file, by absolute path)
//   COM2 = ~/labels/printed.prn   (a path in the home folder)
//   LPT2 = cups:Dymo pages media=oe_30252-address_1.1x3.5in
//                                 (a queue, with words saying what it gets:
//                                  raw or pages, media=NAME, sheet=TEMPLATE)
// with blank lines, and comments from a '#' at the start of a line or after a
// blank to the end of the line (a '#' elsewhere is part of a name or path).
// Blanks inside a path are part of it; a control byte anywhere in a target,
// or a byte-order mark, refuses the file. A port not named keeps the fixed
// list.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "printer/port_target.hpp"
#include "printer/ports.hpp"

namespace tagger {

struct PortMap {
  std::string file;                                         // where it was read from; "" for none
  std::map<std::string, std::string, std::less<>> targets;  // "LPT1:" -> target
  std::map<std::string, int, std::less<>> lines;            // "LPT1:" -> its line in the file
  std::string error;  // the one line that refuses the file ("" when it is good)
};

// Parses the text of the ports file `file`; `home` expands a leading "~/".
PortMap ParsePortMap(std::string_view text, std::string_view file, std::string_view home);

// Each queue whose words name a media is asked what it offers (`ask`, by the
// queue's name): a media it does not list refuses the map, with the file, the
// line and the media it has. A queue that cannot be asked now (no scheduler,
// no such queue yet) is left to its port's first open, which finds a media
// that is not there unavailable.
struct QueueFacts;
void CheckQueueMedia(PortMap& map, const std::function<QueueFacts(const std::string&)>& ask);

// The environment as the program reads it (a stand-in in tests).
using Getenv = std::function<const char*(const char*)>;
// The ports file in force: TAGGER_PORTS, else $XDG_CONFIG_HOME/tagger/ports,
// else ~/.config/tagger/ports. A file that is not there is no map, unless
// TAGGER_PORTS names it; one that is there and cannot be read is refused.
// The media its queues name are checked with the scheduler (CheckQueueMedia).
PortMap LoadPortMap(const Getenv& env);

// The table with the map's targets in place of the fixed lists.
void ApplyPortMap(PortTable& table, const PortMap& map);

// Text shown on one line: control bytes as \xHH, so a message cannot break
// the line or send escape sequences to the terminal.
std::string ShownText(std::string_view text);

}  // namespace tagger
