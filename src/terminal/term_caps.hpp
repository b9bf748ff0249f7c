// SPDX-License-Identifier: MIT
// The terminal's capabilities that the output layer uses, read once from the
// terminfo entry in force, as plain strings and flags.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tagger {

struct TermCaps {
  // Cursor motion. cup, hpa, vpa, cuf, cub, cuu and cud take parameters.
  std::string cup, hpa, vpa, cuf, cub, cuu, cud;
  std::string cuf1, cub1, cuu1, cud1, cr, home;
  // Erasing: clear (whole screen, cursor home), el (to the end of the line), ed
  // (to the end of the screen), ech (n characters).
  std::string clear, el, ed, ech;
  // Inserting: ich (n blanks), ich1 (one), smir/rmir (insert mode on, off).
  std::string ich, ich1, smir, rmir;
  // Attributes and colours. setaf/setab take ANSI colour numbers, setf/setb
  // (older terminals) the PC's.
  std::string sgr0, bold, rev, smul, setaf, setab, setf, setb, op;
  // The alternate character set and the cursor.
  std::string smacs, rmacs, enacs, civis, cnorm, bel;
  // What to send in the alternate set for each line-drawing letter ('q' for a
  // horizontal line ...); 0 where the terminal has no such character.
  std::array<char, 128> acs{};
  bool bce = false;   // erasing paints the current background colour
  bool msgr = false;  // the cursor may move while attributes are on
  bool am = false;    // writing the last column wraps ...
  bool xenl = false;  // ... only at the next character
  // The alternate set is ignored while in UTF-8: the U8 extension, or what
  // NCURSES_NO_UTF8_ACS says, which overrides it as it does for ncurses.
  bool u8 = false;
  int colors = 0;
  int pairs = 0;
};

// The capabilities of the terminal set up in this process (newterm or
// setupterm), padding left out. `onlcr`: the terminal line turns a newline
// into CR LF, so a newline cannot serve as the move one row down.
TermCaps LoadTermCaps(bool onlcr);

// The capabilities of the terminfo entry `name` for the terminal on `fd`, read
// without starting curses, so nothing is written to the terminal; nullopt
// where there is no entry curses would drive.
std::optional<TermCaps> PeekTermCaps(const char* name, int fd, bool onlcr);

// Whether curses calls the terminal one with colours (its has_colors()).
bool HasColors(const TermCaps& caps);

// A capability of the terminal set up in this process as a plain string,
// padding left out; "" where it has none.
std::string TermString(const char* name);

// Whether the terminfo entry `name` is a printing terminal (hc), which curses
// refuses as it refuses a type it does not find; for saying which it was.
bool IsPrintingTerminal(const char* name, int fd);

// A capability with its parameters filled in (terminfo's tparm), padding left out.
std::string Expand(const std::string& cap, int p1, int p2 = 0);

}  // namespace tagger
