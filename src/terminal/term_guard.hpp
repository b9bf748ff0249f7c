// SPDX-License-Identifier: MIT
// Puts the terminal back as it was found on every way out of the program: the
// normal end, an exception nobody catches, a termination signal and a crash. Also
// turns window-size changes into a readable pipe, so a blocking wait wakes up.
// One object at a time; the curses backend owns it.
#pragma once

#include <string_view>

namespace tagger {

class TerminalGuard {
 public:
  // Saves the terminal settings of `tty_fd` (when it is a terminal) and installs
  // the handlers. Exit bytes go to `out_fd`. Create it before curses starts, so
  // that curses finds the signals taken and installs no handlers of its own.
  TerminalGuard(int tty_fd, int out_fd);
  // Puts the saved settings back and the previous handlers.
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // The bytes that put the terminal's screen back (plain attributes, visible
  // cursor, keypad off, the normal screen), written when the program dies.
  void SetExitBytes(std::string_view bytes);

  // Readable after the window size changed.
  int ResizeFd() const;
  // Empties the pipe; true when the size changed since the last call.
  bool TakeResize();

  // Restores the saved settings and writes the exit bytes, once. Safe in a signal
  // handler.
  static void RestoreNow();
};

}  // namespace tagger
