// SPDX-License-Identifier: MIT
// Keys as the program sees them: a character 0-255, or an extended key (the PC's
// character 0 followed by a scan code), held as kExtended | scan code.
#pragma once

namespace tagger {

using Key = int;

namespace key {
constexpr Key kExtended = 0x100;
constexpr Key Ext(int scan) { return kExtended | scan; }
constexpr bool IsExtended(Key k) { return k >= kExtended; }

constexpr Key kBackspace = 8;
constexpr Key kTab = 9;
constexpr Key kEnter = 13;
constexpr Key kEsc = 27;
constexpr Key kSpace = 32;

constexpr Key kF1 = Ext(59);
constexpr Key kF2 = Ext(60);
constexpr Key kF3 = Ext(61);
constexpr Key kF4 = Ext(62);
constexpr Key kF5 = Ext(63);
constexpr Key kF6 = Ext(64);
constexpr Key kF7 = Ext(65);
constexpr Key kF8 = Ext(66);
constexpr Key kF9 = Ext(67);
constexpr Key kF10 = Ext(68);
constexpr Key kHome = Ext(71);
constexpr Key kUp = Ext(72);
constexpr Key kPgUp = Ext(73);
constexpr Key kLeft = Ext(75);
constexpr Key kRight = Ext(77);
constexpr Key kEnd = Ext(79);
constexpr Key kDown = Ext(80);
constexpr Key kPgDn = Ext(81);
constexpr Key kIns = Ext(82);
constexpr Key kDel = Ext(83);

// A typed character that code page 437 lacks (the euro sign ...): no character
// of the screen, so every screen but a field ignores it as it ignores an
// extended key it has no use for; a field refuses it with a beep.
constexpr Key kNoCharacter = 0x200;
}  // namespace key

}  // namespace tagger
