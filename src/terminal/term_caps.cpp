// SPDX-License-Identifier: MIT
// Reading the terminfo capabilities the output layer uses, with or without
// starting curses.
#include "terminal/term_caps.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace tagger {
namespace {

// Padding ("$<2>", "$<5*/>") is for terminals that cannot keep up without
// flow control; every terminal this program runs on has it, and the pad
// characters would only cost bytes.
std::string Unpad(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Str(const char* name) {
  const char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  return Unpad(s);
}

// Whether lines go out as UTF-8 rather than in the alternate set:
// NCURSES_NO_UTF8_ACS (`env`, null when unset) decides when set, a nonzero
// number meaning yes; else the terminfo entry's U8 (`u8`, negative when absent).
bool LinesIgnoreAcs(const char* env, int u8) {
  if (env) return std::strtol(env, nullptr, 10) != 0;  // not a number: 0
  return u8 > 0;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

int Num(const char* name) {
  int n = tigetnum(name);
  return n > 0 ? n : 0;
}

}  // namespace

TermCaps LoadTermCaps(bool onlcr) {
  TermCaps c;
  c.cup = Str("cup");
  c.hpa = Str("hpa");
  c.vpa = Str("vpa");
  c.cuf = Str("cuf");
  c.cub = Str("cub");
  c.cuu = Str("cuu");
  c.cud = Str("cud");
  c.cuf1 = Str("cuf1");
  c.cub1 = Str("cub1");
  c.cuu1 = Str("cuu1");
  c.cud1 = Str("cud1");
  if (onlcr && c.cud1 == "\n") c.cud1.clear();
  c.cr = Str("cr");
  c.home = Str("home");
  c.clear = Str("clear");
  c.el = Str("el");
  c.ed = Str("ed");
  c.ech = Str("ech");
  c.ich = Str("ich");
  c.ich1 = Str("ich1");
  c.smir = Str("smir");
  c.rmir = Str("rmir");
  c.sgr0 = Str("sgr0");
  c.bold = Str("bold");
  c.rev = Str("rev");
  c.smul = Str("smul");
  c.setaf = Str("setaf");
  c.setab = Str("setab");
  c.setf = Str("setf");
  c.setb = Str("setb");
  c.op = Str("op");
  c.smacs = Str("smacs");
  c.rmacs = Str("rmacs");
  c.enacs = Str("enacs");
  c.civis = Str("civis");
  c.cnorm = Str("cnorm");
  c.bel = Str("bel");
  // acsc lists pairs: the VT100 letter, then what this terminal wants for it.
  std::string acsc = Str("acsc");
  if (!c.smacs.empty()) {
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
      auto letter = static_cast<unsigned char>(acsc[i]);
      auto sent = static_cast<unsigned char>(acsc[i + 1]);
      // Only printable characters: nothing sent for a cell may control the terminal.
      if (letter < 128 && sent >= 0x20 && sent < 0x7f) c.acs[letter] = static_cast<char>(sent);
    }
  }
  c.bce = Flag("bce");
  c.msgr = Flag("msgr");
  c.am = Flag("am");
  c.xenl = Flag("xenl");
  c.u8 = LinesIgnoreAcs(std::getenv("NCURSES_NO_UTF8_ACS"), tigetnum("U8"));
  c.colors = Num("colors");
  c.pairs = Num("pairs");
  return c;
}

std::optional<TermCaps> PeekTermCaps(const char* name, int fd, bool onlcr) {
  TERMINAL* before = cur_term;
  int found = 0;
  if (setupterm(name, fd, &found) != OK) {
    set_curterm(before);
    return std::nullopt;
  }
  TermCaps caps = LoadTermCaps(onlcr);
  // On a terminal whose attributes take a cell of their own (magic cookies)
  // curses leaves the attributes out as it starts: so does the check.
  if (tigetnum("xmc") > 0) caps.bold = caps.rev = caps.smul = "";
  del_curterm(set_curterm(before));
  return caps;
}

bool HasColors(const TermCaps& c) {
  return c.colors > 0 && c.pairs > 0 &&
         ((!c.setaf.empty() && !c.setab.empty()) || (!c.setf.empty() && !c.setb.empty()));
}

std::string TermString(const char* name) { return Str(name); }

bool IsPrintingTerminal(const char* name, int fd) {
  // setupterm sets `found` to 1 for an entry it found but will not drive.
  int found = 0;
  TERMINAL* before = cur_term;
  bool printing = setupterm(name, fd, &found) == ERR && found == 1;
  set_curterm(before);
  return printing;
}

std::string Expand(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s ? Unpad(s) : std::string();
}

}  // namespace tagger
