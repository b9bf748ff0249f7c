// SPDX-License-Identifier: MIT
// The command line: `tagger` takes no arguments; it answers --help and
// --version and refuses anything else, all before the terminal is set up.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

#include "printer/port_map.hpp"

namespace tagger {

// The exit status when the arguments are all there is to do (0 after --help
// or --version, 2 for any other argument, 1 when the answer could not be
// written), or nothing when the program is to start. Only `out` and `err` are
// written, and only when a status is returned. `ports` is the ports file in
// force: --help shows where it leads the ports, and a file that is refused is
// refused here (exit 2), before the terminal is touched.
std::optional<int> AnswerCommandLine(std::span<const char* const> args, std::FILE* out,
                                     std::FILE* err, const PortMap& ports = {});

// The port table of the program: the fixed lists with the ports file's targets.
PortTable ProgramPorts(const PortMap& ports);

}  // namespace tagger
