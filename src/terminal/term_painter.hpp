// SPDX-License-Identifier: MIT
// The output layer: brings the terminal from what it shows to the screen of
// cells with as few bytes as it can. It remembers the cells, attributes,
// colours, character set and cursor the terminal has, sends only the cells that
// changed, changes only the attributes and the colour half that differ, takes
// the shortest cursor motion and erases where the terminal can and it is
// shorter. The bytes come from the terminal's own capabilities.
//
// Runs of single lines on a UTF-8 screen go out through the alternate character
// set (one byte a character instead of three) where the terminal honours it in
// UTF-8, as its terminfo entry says by leaving out U8; the glyphs are the same.
//
// It does not use rep (repeat a character): tmux and other emulators that go
// by an xterm entry drop it, and the screen would be wrong.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/screen.hpp"
#include "terminal/term_caps.hpp"
#include "terminal/term_cells.hpp"

namespace tagger {

class TermPainter {
 public:
  // What a terminal lacks that the screen needs, in words ("cursor
  // addressing (cup, or hpa and vpa, or home and cursor moves)" ...), or ""
  // when it has all: a way to place the cursor from anywhere, to clear the
  // screen and, in `mode` kMono, reverse video to show a highlight.
  static std::string CannotDraw(const TermCaps& caps, ColorMode mode);

  // `glyphs`: what to send for each code page 437 byte.
  TermPainter(TermCaps caps, ColorMode mode, const std::array<TermGlyph, 256>& glyphs);

  // Appends to `out` the bytes that make a terminal of `rows` x `cols` show the
  // screen at its top left, the rest in the screen's border colour, and the
  // cursor at the screen's cursor place, shown or hidden as the screen has it.
  // A hidden cursor rests there too: terminals that cannot hide it show it
  // there, and screen readers follow it.
  void Paint(const Screen& screen, int rows, int cols, std::string& out);
  // Appends a blank screen with the notice at the top left and the cursor
  // hidden. `pieces` are ASCII and never broken ("80 x 25"): they are joined
  // by blanks and go on the next row where the terminal's `cols` end; a piece
  // wider than the terminal is cut.
  void PaintNotice(std::span<const std::string> pieces, int rows, int cols, std::string& out);
  // What the terminal shows is no longer known (its size changed, or it was
  // written to by others): the next Paint draws everything.
  void Forget();
  // Appends what leaves the terminal in plain attributes with the cursor shown.
  void Leave(std::string& out);

  // How a cell looks on this terminal: the character to send and its
  // attributes. Blank cells whose foreground cannot be seen compare equal.
  struct Look {
    // A Unicode character, kAcsFlag | the line letter, or kLocalFlag | a byte
    // of the locale's character set.
    std::uint32_t ch = 0;
    std::uint8_t fg = 0, bg = 0, attrs = 0;
    bool operator==(const Look&) const = default;
  };
  static constexpr std::uint32_t kAcsFlag = 0x80000000u;
  static constexpr std::uint32_t kLocalFlag = 0x40000000u;
  static constexpr std::uint32_t kUnknown = 0xffffffffu;  // matches no cell
  static constexpr std::uint8_t kBold = 1, kReverse = 2, kUnderline = 4;

  Look LookOf(const Cell& cell) const;
  Look BorderLook(int border) const;

 private:
  // The attributes and colours in force on the terminal.
  struct Pen {
    bool known = false;
    std::uint8_t attrs = 0;
    int fg = -1, bg = -1;  // -1: the terminal's default
    int acs = 0;           // 0 off, 1 on, -1 not known (sgr0 may have ended it)
  };
  static bool Blank(const Look& l) { return l.ch == U' '; }

  void Redraw(std::string& out);
  void PaintRow(int r, const std::array<Look, Screen::kCols>& want, std::string& out);
  void PaintBorder(const Look& look, std::string& out);

  // Cursor motion from where the cursor is to (r, c), 0-based, the shortest;
  // "" only on a terminal that cannot address the cursor (CannotDraw).
  std::string Motion(int r, int c) const;
  // The shortest move along one axis from `from` (-1: not known) to `to`, or
  // nothing when the terminal has no way.
  std::optional<std::string> RowMotion(int from, int to) const;
  std::optional<std::string> ColumnMotion(int from, int to) const;
  // Paints the terminal's bottom-right cell (`last`) on a terminal that scrolls
  // when it is written: the cell goes in one column to the left, then `left`
  // (the look of the cell before it) is inserted in front of it, which pushes
  // it into place, as curses does. False where the terminal cannot insert.
  bool PaintLastCell(const Look& left, const Look& last, std::string& out);
  bool CanInsert() const;
  void MoveTo(int r, int c, std::string& out);
  // Makes the pen right for the look (for a blank only the background and the
  // attributes that show on a blank matter; `next_fg`, when not -1, is the
  // foreground of the letter that follows the blank).
  void SetPen(const Look& look, std::string& out, int next_fg = -1);
  void SetColors(int fg, int bg, std::string& out);
  void Sgr0(std::string& out);
  // Sends cell i of a row at the cursor and moves the cursor on.
  void PutCell(const std::array<Look, Screen::kCols>& row, int i, std::string& out);
  // Switches to or from the alternate character set.
  void Charset(bool acs, std::string& out);
  // The alternate-set letter that draws a Unicode line character as well, on
  // a terminal that honours the alternate set in UTF-8; else 0.
  char LineLetter(const Look& look) const;
  void AppendGlyph(const Look& look, std::string& out) const;
  void Advance(int n);
  // The bytes PutCell would send for cells [from, to) of `want`, from the
  // current state; the state is left as it was.
  std::size_t CostOfCells(const std::array<Look, Screen::kCols>& want, int from, int to);
  std::size_t CostOfPen(const Look& look);
  // Erasing leaves the cells in the current background without attributes:
  // usable for a blank of this look.
  bool CanErase(const Look& blank) const;

  TermCaps caps_;
  ColorMode mode_;
  std::array<TermGlyph, 256> glyphs_;
  std::array<std::string, 16> fg_str_;  // the colour strings, expanded once
  std::array<std::string, 8> bg_str_;

  // The screen's cells as last painted and how they look, worked out again
  // only for the cells that changed.
  std::array<std::array<Cell, Screen::kCols>, Screen::kRows> cells_{};
  std::array<std::array<Look, Screen::kCols>, Screen::kRows> want_{};
  bool looks_ready_ = false;
  Look border_want_{kUnknown};

  std::array<std::array<Look, Screen::kCols>, Screen::kRows> shown_{};
  Look border_shown_{kUnknown};
  bool valid_ = false;
  int rows_ = 0, cols_ = 0;
  Pen pen_;
  int cur_r_ = -1, cur_c_ = -1;  // -1: not known
  int cursor_visible_ = -1;      // -1: not known
  bool acs_enabled_ = false;
  bool lines_in_acs_ = false;
};

}  // namespace tagger
