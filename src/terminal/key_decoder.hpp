// SPDX-License-Identifier: MIT
// Terminal input to the program's keys: what the curses backend reads (a
// function-key code or a typed character) becomes a Key as the PC keyboard would
// give it. Pure, so it is tested from a table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "terminal/keys.hpp"

namespace tagger {

// The function-key codes of ncursesw that the decoder knows. Same values as the
// KEY_* macros of <curses.h> (checked where both are visible), so the backend
// passes its codes straight through and nothing here depends on curses.
namespace termkey {
constexpr int kDown = 0402, kUp = 0403, kLeft = 0404, kRight = 0405, kHome = 0406;
constexpr int kBackspace = 0407;
constexpr int F(int n) { return 0410 + n; }
constexpr int kDc = 0512, kIc = 0513, kNpage = 0522, kPpage = 0523, kEnter = 0527;
constexpr int kA1 = 0534, kA3 = 0535, kB2 = 0536, kC1 = 0537, kC3 = 0540;  // keypad
constexpr int kBtab = 0541, kEnd = 0550, kFind = 0552, kSelect = 0601;
constexpr int kResize = 0632;
}  // namespace termkey

// A read from the terminal: `function_key` says `code` is a function-key code
// (wget_wch gave KEY_CODE_YES), else it is a typed character (a Unicode code
// point: ncursesw reads a non-UTF-8 locale's bytes in its character set).
// Returns the key, key::kNoCharacter for a character code page 437 lacks, or
// nullopt for input the program has no key for (dropped).
std::optional<Key> DecodeKey(bool function_key, int code);

// Escape sequences common terminals and tmux send for keys whose terminfo entry
// may name another sequence; the backend binds each one that is still unbound.
struct KeySequence {
  std::string_view bytes;
  int code;  // termkey code
};
std::span<const KeySequence> ExtraKeySequences();

}  // namespace tagger
