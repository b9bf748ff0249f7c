// SPDX-License-Identifier: MIT
// Steps a user takes in the real program, shared by the whole-program
// terminal tests: typing text, getting past the start-up questions, reading
// back the files the program wrote.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {

// Sends the bytes exactly as typed, in one go.
inline void Type(TmuxTerminal& t, std::string_view bytes) {
  if (bytes.empty()) return;
  std::string hex;
  for (unsigned char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x ", c);
    hex += pair;
  }
  t.Hex(hex);
}

// True on the main screen with the menu bar on `bar_row` and nothing in the
// work area right of the menu.
inline bool OnMainMenu(const Grid& g, int bar_row) {
  if (!g.Contains("Printer Port = [F2]") || g.ColorAt(bar_row, 5) != "7/0") return false;
  for (int r = 3; r <= 23; ++r)
    if (!g.AllBackground(r, 27, 80, 1)) return false;
  return true;
}

// Accepts the three start-up questions as they stand (port, printer on-line,
// label size); returns the main screen once `shown` says it is there (by
// default: its bar on Align Label).
inline std::optional<Grid> ToMainScreen(
    TmuxTerminal& t, const std::function<bool(const Grid&)>& shown = [](const Grid& g) {
      return OnMainMenu(g, 10);
    }) {
  if (!t.WaitForText("Printing Port Default =  LPT1")) return std::nullopt;
  t.Keys({"Escape"});
  if (!t.WaitForText("Please Take This Moment To Put Your Printer On-Line:")) return std::nullopt;
  t.Keys({"Enter"});
  if (!t.WaitForText("Label Default = 1 Inch")) return std::nullopt;
  t.Keys({"Escape"});
  return t.WaitFor(shown, "the main screen");
}

// The whole file, or nullopt when it does not exist.
inline std::optional<std::string> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tagger::e2e
