// Wires the real terminal, clock, ports and working directory to the program.
#include <cstdio>
#include <exception>

#include "platform/curses_terminal.hpp"
#include "shell/shell.hpp"

int main() {
  tagger::Screen screen;
  tagger::SteadyClock clock;
  std::optional<tagger::CursesTerminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tagger: %s\n", e.what());
    return 1;
  }
  return tagger::RunProgram(screen, *terminal, clock, tagger::PortTable::Linux(), ".");
}
