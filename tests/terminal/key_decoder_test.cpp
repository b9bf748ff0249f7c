// SPDX-License-Identifier: MIT
// Terminal input to keys, as the PC keyboard gives them.
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tagger {
namespace {

constexpr std::optional<Key> kNone = std::nullopt;

TEST(DecodeKey, Table) {
  namespace t = termkey;
  const struct {
    bool function_key;
    int code;
    std::optional<Key> want;
  } cases[] = {
      // Enter and Backspace in every form terminals send them.
      {false, '\r', key::kEnter},
      {false, '\n', key::kEnter},
      {true, t::kEnter, key::kEnter},
      {false, 127, key::kBackspace},
      {false, 8, key::kBackspace},
      {true, t::kBackspace, key::kBackspace},
      {false, 27, key::kEsc},
      {false, 9, key::kTab},
      {true, t::kBtab, key::Ext(15)},
      // Raw mode: control keys are keys.
      {false, 3, 3},
      {false, 26, 26},
      {false, 0, kNone},
      {false, ' ', ' '},
      {false, 'a', 'a'},
      {false, '~', '~'},
      // Typed text back to code page 437; what it lacks is a character no
      // field takes, a C1 control no key at all.
      {false, 0xE9, 130},                  // é
      {false, 0xC7, 128},                  // Ç
      {false, 0xDF, 225},                  // ß
      {false, 0xA3, 156},                  // £
      {false, 0xA0, 255},                  // the no-break blank
      {false, 0x20AC, key::kNoCharacter},  // €
      {false, 0x0153, key::kNoCharacter},  // œ
      {false, 0x85, kNone},                // a C1 control
      {false, 0x9B, kNone},                // the C1 CSI
      {false, 0x263A, key::kNoCharacter},  // ☺ is byte 1 on screen, but no character
      {false, 0x2302, key::kNoCharacter},  // ⌂ is 127: not a character either
      // Movement and editing keys, and their VT220 and keypad names.
      {true, t::kUp, key::kUp},
      {true, t::kDown, key::kDown},
      {true, t::kLeft, key::kLeft},
      {true, t::kRight, key::kRight},
      {true, t::kHome, key::kHome},
      {true, t::kFind, key::kHome},
      {true, t::kA1, key::kHome},
      {true, t::kEnd, key::kEnd},
      {true, t::kSelect, key::kEnd},
      {true, t::kC1, key::kEnd},
      {true, t::kPpage, key::kPgUp},
      {true, t::kA3, key::kPgUp},
      {true, t::kNpage, key::kPgDn},
      {true, t::kC3, key::kPgDn},
      {true, t::kIc, key::kIns},
      {true, t::kDc, key::kDel},
      {true, t::kB2, kNone},
      {true, t::F(1), key::kF1},
      {true, t::F(2), key::kF2},
      {true, t::F(3), key::kF3},
      {true, t::F(10), key::kF10},
      {true, t::F(11), key::Ext(133)},
      {true, t::F(12), key::Ext(134)},
      {true, t::F(13), kNone},
      {true, t::kResize, kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodeKey(c.function_key, c.code), c.want)
        << (c.function_key ? "function key " : "character ") << c.code;
}

// Every extra sequence starts with Esc, is bound once, and names a key the
// decoder knows.
TEST(ExtraKeySequences, WellFormed) {
  std::set<std::string> seen;
  for (const KeySequence& k : ExtraKeySequences()) {
    std::string s(k.bytes);
    EXPECT_TRUE(seen.insert(s).second) << s.substr(1);
    EXPECT_EQ(s.front(), '\x1b');
    EXPECT_TRUE(DecodeKey(true, k.code).has_value()) << s.substr(1);
  }
}

// What each extra sequence is: the key the program gets for it, written out here
// rather than taken from the table, so a sequence bound to another key fails.
TEST(ExtraKeySequences, EachIsItsKey) {
  // clang-format off
  const std::map<std::string, Key> want{
      // Home and End as xterm, rxvt, the Linux console and VT220 keypads send them.
      {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd}, {"\x1b[H", key::kHome}, {"\x1b[F", key::kEnd},
      {"\x1bOH", key::kHome},  {"\x1bOF", key::kEnd},  {"\x1b[7~", key::kHome}, {"\x1b[8~", key::kEnd},
      // Arrows in normal and application cursor mode.
      {"\x1b[A", key::kUp}, {"\x1b[B", key::kDown}, {"\x1b[C", key::kRight}, {"\x1b[D", key::kLeft},
      {"\x1bOA", key::kUp}, {"\x1bOB", key::kDown}, {"\x1bOC", key::kRight}, {"\x1bOD", key::kLeft},
      {"\x1b[2~", key::kIns}, {"\x1b[3~", key::kDel}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
      {"\x1bOM", key::kEnter},  // keypad Enter
      // F1-F4 as VT100 and xterm send them and as rxvt does, F5-F10 (there is no
      // 16~), and the Linux console's F1-F5.
      {"\x1bOP", key::kF1}, {"\x1bOQ", key::kF2}, {"\x1bOR", key::kF3}, {"\x1bOS", key::kF4},
      {"\x1b[11~", key::kF1}, {"\x1b[12~", key::kF2}, {"\x1b[13~", key::kF3}, {"\x1b[14~", key::kF4},
      {"\x1b[15~", key::kF5}, {"\x1b[17~", key::kF6}, {"\x1b[18~", key::kF7},
      {"\x1b[19~", key::kF8}, {"\x1b[20~", key::kF9}, {"\x1b[21~", key::kF10},
      {"\x1b[[A", key::kF1}, {"\x1b[[B", key::kF2}, {"\x1b[[C", key::kF3}, {"\x1b[[D", key::kF4},
      {"\x1b[[E", key::kF5},
  };
  // clang-format on
  std::map<std::string, Key> got;
  for (const KeySequence& k : ExtraKeySequences())
    got[std::string(k.bytes)] = DecodeKey(true, k.code).value_or(0);
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tagger
