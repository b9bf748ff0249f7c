// SPDX-License-Identifier: MIT
// The real tagger binary on a terminal: a detached tmux session runs it in a
// private /dev (tools/with-private-dev), keys go in as a terminal sends them,
// and the screen comes back as a Grid.
//
// The program runs in an inner tmux server; an outer tmux server, whose
// terminal type has no background-colour erase, shows the inner session
// through an attached client. The outer pane is what is read: tmux leaves
// erased cells out of capture-pane, and the client redraws them as blanks in
// their colour, so every cell of the screen, erased or written, is read back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "e2e/screen_grid.hpp"

namespace tagger::e2e {

struct Launch {
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  enum class Lp0 { kFile, kNone, kFifoWithoutReader };
  Lp0 lp0 = Lp0::kFile;
  // Files to create in the working directory before the start.
  std::vector<std::string> files;
  // More of the program's environment, as NAME=value.
  std::vector<std::string> env;
  // The ports file's text (TAGGER_PORTS names it); "" for none.
  std::string ports;
  // Files that read as empty to the program (tools/with-private-dev --hide).
  std::vector<std::string> hide;
};

// Where this machine's libcups is, or "" when it has none.
std::string CupsLibraryPath();

class TmuxTerminal {
 public:
  // Why the program cannot be run here (no tmux, no private /dev), or "".
  static std::string Unavailable();

  explicit TmuxTerminal(const Launch& launch);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Keys by tmux name ("Escape", "Up", "F2", "BSpace", "Enter", "y").
  void Keys(std::initializer_list<std::string> names);
  // Exact bytes, as hex pairs ("1b 5b 41").
  void Hex(const std::string& hex_pairs);
  // Resizes the terminal window.
  void Resize(int cols, int rows);

  Grid Capture() const;
  // Every byte the program sent to its terminal since it started, raw.
  std::string Output() const;
  // How many bells (BEL) it has sent.
  int Bells() const;
  // The program's own pane as tmux holds it, glyphs only: a cell drawn in the
  // alternate character set shows the character the program sent for it
  // ('q' for a line), so this tells line drawing from Unicode text.
  Grid CaptureProgram() const;
  // Waits until `ready` holds for the screen and the screen has stopped
  // changing; on time-out records a failure naming `what` with the screen.
  std::optional<Grid> WaitFor(const std::function<bool(const Grid&)>& ready,
                              const std::string& what) const;
  std::optional<Grid> WaitForText(const std::string& text) const;

  // A tmux format of the program's own pane ("#{cursor_flag}", "#{pane_dead}").
  std::string Pane(const std::string& format) const;
  bool CursorVisible() const { return Pane("#{cursor_flag}") == "1"; }
  // The tagger process, or -1 once it has gone.
  pid_t ProgramPid() const;

  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& lp0() const { return lp0_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // The line the wrapper shell prints when the program has ended with this
  // status and left the terminal's modes as they were.
  static std::string ExitLine(int status) {
    return "e2e: exited " + std::to_string(status) + ", tty restored";
  }

 private:
  std::string Inner(const std::string& args) const;
  std::string Outer(const std::string& args) const;

  std::string inner_socket_;
  std::string outer_socket_;
  std::filesystem::path dir_;
  std::filesystem::path lp0_;
  std::filesystem::path output_;
  int rows_ = 25;
  int cols_ = 80;
};

}  // namespace tagger::e2e
