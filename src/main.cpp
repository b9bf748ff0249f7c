// SPDX-License-Identifier: MIT
// Wires the real terminal, clock, ports and working directory to the program.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/sys_calls.hpp"
#include "core/kinds.hpp"
#include "records/save_journal.hpp"
#include "shell/command_line.hpp"
#include "shell/shell.hpp"
#include "terminal/curses_terminal.hpp"

int main(int argc, char** argv) {
  // --help, --version, wrong arguments and a ports file that is refused are
  // answered before the terminal is touched.
  const tagger::PortMap ports =
      tagger::LoadPortMap([](const char* name) { return std::getenv(name); });
  if (auto status =
          tagger::AnswerCommandLine({argv, static_cast<std::size_t>(argc)}, stdout, stderr, ports))
    return *status;
  // A save that another run left cut off is undone before anything else; the
  // line stays on the terminal's own screen when the program's is gone.
  for (const std::string& line : tagger::UndoCutOffSaves(".", tagger::kMasterFiles))
    std::fprintf(stderr, "tagger: %s\n", line.c_str());
  tagger::sys::IgnoreBrokenPipes();
  tagger::Screen screen;
  tagger::SteadyClock clock;
  std::optional<tagger::CursesTerminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tagger: %s\n", e.what());
    return 1;
  }
  return tagger::RunProgram(screen, *terminal, clock, tagger::ProgramPorts(ports), ".");
}
