// Wires the real terminal, clock, ports and working directory to the program.
#include "platform/curses_terminal.hpp"
#include "shell/shell.hpp"

int main() {
  tagger::Screen screen;
  tagger::SteadyClock clock;
  tagger::CursesTerminal terminal;
  return tagger::RunProgram(screen, terminal, clock, tagger::PortTable::Linux(), ".");
}
