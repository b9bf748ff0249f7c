// SPDX-License-Identifier: MIT
// The table from curses key codes and typed characters to the PC keyboard's keys.
#include "terminal/key_decoder.hpp"

#include "terminal/cp437.hpp"

namespace tagger {

std::optional<Key> DecodeKey(bool function_key, int code) {
  namespace t = termkey;
  if (function_key) {
    switch (code) {
      case t::kEnter:
        return key::kEnter;
      case t::kBackspace:
        return key::kBackspace;
      case t::kBtab:
        return key::Ext(15);  // Shift+Tab
      case t::kUp:
        return key::kUp;
      case t::kDown:
        return key::kDown;
      case t::kLeft:
        return key::kLeft;
      case t::kRight:
        return key::kRight;
      // Find and Select are what VT220-style terminals call the keys in the
      // Home and End places; A1, A3, C1, C3 are the keypad's corners.
      case t::kHome:
      case t::kFind:
      case t::kA1:
        return key::kHome;
      case t::kEnd:
      case t::kSelect:
      case t::kC1:
        return key::kEnd;
      case t::kPpage:
      case t::kA3:
        return key::kPgUp;
      case t::kNpage:
      case t::kC3:
        return key::kPgDn;
      case t::kIc:
        return key::kIns;
      case t::kDc:
        return key::kDel;
      default:
        break;
    }
    if (code >= t::F(1) && code <= t::F(10)) return key::Ext(59 + code - t::F(1));
    if (code == t::F(11) || code == t::F(12)) return key::Ext(133 + code - t::F(11));
    return std::nullopt;
  }
  switch (code) {
    case '\r':
    case '\n':
      return key::kEnter;
    // Most terminals send DEL for the Backspace key, some Ctrl+H.
    case 127:
    case 8:
      return key::kBackspace;
    // The PC keyboard never gives a lone 0: it leads an extended key.
    case 0:
      return std::nullopt;
    default:
      break;
  }
  if (code > 0 && code < 128) return code;  // Ctrl+C is the key 3
  // A C1 control is no character: a terminal sends it only as part of a key's
  // sequence.
  if (code >= 0x80 && code < 0xa0) return std::nullopt;
  int b = Cp437FromUnicode(static_cast<char32_t>(code));
  // What code page 437 lacks, and its glyphs for control codes (☺ is byte 1,
  // ⌂ is 127), are characters the user typed that no field can take.
  if (b < 128) return key::kNoCharacter;
  return b;
}

namespace {
const KeySequence kExtraSequences[] = {
    {"\x1b[1~", termkey::kHome},  {"\x1b[4~", termkey::kEnd},   {"\x1b[H", termkey::kHome},
    {"\x1b[F", termkey::kEnd},    {"\x1bOH", termkey::kHome},   {"\x1bOF", termkey::kEnd},
    {"\x1b[7~", termkey::kHome},  {"\x1b[8~", termkey::kEnd},   {"\x1b[A", termkey::kUp},
    {"\x1b[B", termkey::kDown},   {"\x1b[C", termkey::kRight},  {"\x1b[D", termkey::kLeft},
    {"\x1bOA", termkey::kUp},     {"\x1bOB", termkey::kDown},   {"\x1bOC", termkey::kRight},
    {"\x1bOD", termkey::kLeft},   {"\x1b[2~", termkey::kIc},    {"\x1b[3~", termkey::kDc},
    {"\x1b[5~", termkey::kPpage}, {"\x1b[6~", termkey::kNpage}, {"\x1bOM", termkey::kEnter},
    {"\x1bOP", termkey::F(1)},    {"\x1bOQ", termkey::F(2)},    {"\x1bOR", termkey::F(3)},
    {"\x1bOS", termkey::F(4)},    {"\x1b[11~", termkey::F(1)},  {"\x1b[12~", termkey::F(2)},
    {"\x1b[13~", termkey::F(3)},  {"\x1b[14~", termkey::F(4)},  {"\x1b[15~", termkey::F(5)},
    {"\x1b[17~", termkey::F(6)},  {"\x1b[18~", termkey::F(7)},  {"\x1b[19~", termkey::F(8)},
    {"\x1b[20~", termkey::F(9)},  {"\x1b[21~", termkey::F(10)}, {"\x1b[[A", termkey::F(1)},
    {"\x1b[[B", termkey::F(2)},   {"\x1b[[C", termkey::F(3)},   {"\x1b[[D", termkey::F(4)},
    {"\x1b[[E", termkey::F(5)},
};
}  // namespace

std::span<const KeySequence> ExtraKeySequences() { return kExtraSequences; }

}  // namespace tagger
