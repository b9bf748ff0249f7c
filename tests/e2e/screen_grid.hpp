// SPDX-License-Identifier: MIT
// The screen of a terminal as tmux shows it: `capture-pane -p -e` output
// parsed into rows of cells, each a glyph and a PC colour pair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"

namespace tagger::e2e {

// Takes one UTF-8 character off the front of `s`.
inline std::string_view NextGlyph(std::string_view& s) {
  unsigned char lead = s[0];
  std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  std::string_view g = s.substr(0, n);
  s.remove_prefix(n < s.size() ? n : s.size());
  return g;
}

using tagger::testing::CaseNameOf;

// Colours are PC numbers: foreground 0-15, background 0-7 (a bright
// background shows as 8-15); -1 is the terminal's default colour or one with
// no PC number.
struct Cell {
  std::string glyph = " ";  // one character, UTF-8
  int fg = -1;
  int bg = -1;
  // The attributes as the terminal shows them; monochrome terminals have
  // nothing else to tell cells apart.
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const Cell&) const = default;
};

class Grid {
 public:
  Grid(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

  // Parses capture-pane output. Colours 0-15 (30-37, 90-97, 38;5;n) map back
  // to PC numbers; bold on a normal colour is the bright one, as 8-colour
  // terminals show the PC's bright foregrounds.
  static Grid Parse(std::string_view capture, int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // 1-based, like the program's own rows and columns.
  const Cell& At(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  std::string Text(int row, int col, int len) const;
  std::string Row(int row) const { return Text(row, 1, cols_); }
  // "fg/bg" of a cell.
  std::string ColorAt(int row, int col) const;
  // True when the cell shows these colours. A blank shows no foreground, and
  // terminals do not keep one for it, so only its background counts.
  bool Looks(int row, int col, int fg, int bg) const;
  // True when every cell of the range on a row has this background.
  bool AllBackground(int row, int from, int to, int bg) const;
  bool Contains(std::string_view text) const;
  // The rectangle of rows x cols at the top left.
  Grid TopLeft(int rows, int cols) const;
  bool operator==(const Grid&) const = default;
  // True when both show the same: equal glyphs and colours, but the
  // foreground of a blank does not count (see Looks).
  bool LooksLike(const Grid& other) const;
  // The text rows, numbered, for failure messages.
  std::string Dump() const;

 private:
  Cell& Mutable(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
};

}  // namespace tagger::e2e
