// Terminal input to keys, as the PC keyboard gives them.
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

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
      // Typed text back to code page 437; what it lacks is dropped.
      {false, 0xE9, 130},      // é
      {false, 0xC7, 128},      // Ç
      {false, 0x20AC, kNone},  // €
      {false, 0x85, kNone},    // a C1 control
      {false, 0x263A, kNone},  // ☺ is byte 1 on screen, but no typed key
      {false, 0x2302, kNone},  // ⌂ is 127: not a character either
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

}  // namespace
}  // namespace tagger
