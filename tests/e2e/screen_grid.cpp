// SPDX-License-Identifier: MIT
// Parsing tmux's capture-pane output into a grid of glyphs and PC colours.
#include "e2e/screen_grid.hpp"

#include <charconv>
#include <cstdio>

namespace tagger::e2e {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to
// the PC's (black, blue, green, cyan, red, magenta, brown, grey): the same swap
// both ways.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Gives -1 for the default colour and for anything above 15, since only the first sixteen have a
// PC number. Bold adds 8 once at most: bold blue is 4, mapped to 1, then 9; already bright blue is
// 12, mapped to 1 + 8 = 9, and stays there.
int ToPc(int ansi, bool bold) {
  if (ansi < 0 || ansi > 15) return -1;
  int pc = kAnsiToPc[ansi & 7] + (ansi >= 8 ? 8 : 0);
  if (bold && pc < 8) pc += 8;
  return pc;
}

// The attributes in force between escape sequences. Colours stay in ANSI numbering until a cell is
// written, so bold brightens a colour whichever of the two came first.
struct Pen {
  int fg = -1;  // ANSI 0-255, -1 default
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;

  // Parameters take effect left to right, so "0;1;31" resets, then sets bold and red. Unknown
  // codes are ignored.
  void Apply(const std::vector<int>& params) {
    if (params.empty()) {
      *this = Pen{};
      return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      int p = params[i];
      if (p == 0)
        *this = Pen{};
      else if (p == 1)
        bold = true;
      else if (p == 22)
        bold = false;
      else if (p == 4)
        underline = true;
      else if (p == 24)
        underline = false;
      else if (p == 7)
        reverse = true;
      else if (p == 27)
        reverse = false;
      else if (p >= 30 && p <= 37)
        fg = p - 30;
      else if (p == 39)
        fg = -1;
      else if (p >= 40 && p <= 47)
        bg = p - 40;
      else if (p == 49)
        bg = -1;
      else if (p >= 90 && p <= 97)
        fg = p - 90 + 8;
      else if (p >= 100 && p <= 107)
        bg = p - 100 + 8;
      else if (p == 38 || p == 48) {
        int& target = p == 38 ? fg : bg;
        // The index must be consumed with its prefix: in "38;5;1" a 1 left over would be read as
        // bold. A sequence cut short changes no colour.
        if (i + 2 < params.size() && params[i + 1] == 5) {
          target = params[i + 2];
          i += 2;
        } else if (i + 4 < params.size() && params[i + 1] == 2) {
          target = 256;  // direct colour: no PC number
          i += 4;
        }
      }
    }
  }
};

// A stray continuation byte counts as one, so the parser always moves forward.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

// The pen carries over from cell to cell and across newlines until a sequence changes it. Each
// character takes one column; those past the edges are read but dropped, and cells never reached
// stay default blanks.
Grid Grid::Parse(std::string_view in, int rows, int cols) {
  Grid g(rows, cols);
  Pen pen;
  int row = 1, col = 1;
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = in[i];
    if (c == '\n') {
      ++row;
      col = 1;
      ++i;
      continue;
    }
    if (c == 0x1b) {
      if (i + 1 < in.size() && in[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < in.size() && (in[j] < 0x40 || in[j] > 0x7e)) ++j;
        // Other control sequences are skipped whole, without touching the pen.
        if (j < in.size() && in[j] == 'm') {
          std::vector<int> params;
          std::string_view body = in.substr(i + 2, j - i - 2);
          while (!body.empty()) {
            std::size_t end = body.find_first_of(";:");
            std::string_view part = body.substr(0, end);
            int v = 0;
            // An empty parameter leaves v at 0, so "1;;31" becomes 1, 0, 31 and resets in the
            // middle.
            std::from_chars(part.data(), part.data() + part.size(), v);
            params.push_back(v);
            if (end == std::string_view::npos) break;
            body.remove_prefix(end + 1);
          }
          pen.Apply(params);
        }
        // An unterminated sequence puts i past the end, which stops the loop.
        i = j + 1;
      } else if (i + 1 < in.size() && in[i + 1] == ']') {
        std::size_t j = in.find_first_of("\a\x1b", i + 2);
        // The string ends at BEL, one byte, or at ESC and the byte after it, two.
        i = j == std::string_view::npos ? in.size() : j + (in[j] == '\a' ? 1 : 2);
      } else {
        i += 2;
        while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2f) ++i;
      }
      continue;
    }
    std::size_t n = Utf8Length(c);
    if (c < 0x20) n = 1;
    if (row <= rows && col <= cols) {
      Cell& cell = g.Mutable(row, col);
      cell.glyph = c < 0x20 ? std::string(" ") : std::string(in.substr(i, n));
      cell.fg = ToPc(pen.fg, pen.bold);
      cell.bg = ToPc(pen.bg, false);
      // Swapped after conversion, so a brightened foreground becomes a bright background: bold
      // reverse 37 on 44 gives 15 and 1, stored as fg 1, bg 15.
      if (pen.reverse) std::swap(cell.fg, cell.bg);
      cell.bold = pen.bold;
      cell.underline = pen.underline;
      cell.reverse = pen.reverse;
    }
    ++col;
    i += n;
  }
  return g;
}

// Counts columns, not bytes, and stops at the right edge. Row and column must start from 1, as At
// checks nothing.
std::string Grid::Text(int row, int col, int len) const {
  std::string s;
  for (int c = col; c < col + len && c <= cols_; ++c) s += At(row, c).glyph;
  return s;
}

std::string Grid::ColorAt(int row, int col) const {
  const Cell& c = At(row, col);
  return std::to_string(c.fg) + "/" + std::to_string(c.bg);
}

bool Grid::Looks(int row, int col, int fg, int bg) const {
  const Cell& c = At(row, col);
  return c.bg == bg && (c.glyph == " " || c.fg == fg);
}

bool Grid::LooksLike(const Grid& other) const {
  // Sizes are compared first because the loop reads both grids with this one's bounds.
  if (rows_ != other.rows_ || cols_ != other.cols_) return false;
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c) {
      const Cell& a = At(r, c);
      if (a.glyph != other.At(r, c).glyph || !other.Looks(r, c, a.fg, a.bg)) return false;
    }
  return true;
}

// Both ends are included and not clipped to the grid; an empty range is true.
bool Grid::AllBackground(int row, int from, int to, int bg) const {
  for (int c = from; c <= to; ++c)
    if (At(row, c).bg != bg) return false;
  return true;
}

// Searches row by row, so text running over a row's end is not found.
bool Grid::Contains(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

// Cells beyond this grid's own size stay default blanks.
Grid Grid::TopLeft(int rows, int cols) const {
  Grid g(rows, cols);
  for (int r = 1; r <= rows && r <= rows_; ++r)
    for (int c = 1; c <= cols && c <= cols_; ++c) g.Mutable(r, c) = At(r, c);
  return g;
}

std::string Grid::Dump() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", r);
    s += label + Row(r) + "|\n";
  }
  // The colours of each row as runs of "fg/bg*count".
  for (int r = 1; r <= rows_; ++r) {
    s += std::to_string(r) + ":";
    // Each pass handles one run and jumps past it: a row of 80 like cells gives "7/1*80".
    for (int c = 1; c <= cols_;) {
      int end = c;
      while (end < cols_ && ColorAt(r, end + 1) == ColorAt(r, c)) ++end;
      s += " " + ColorAt(r, c) + "*" + std::to_string(end - c + 1);
      c = end + 1;
    }
    s += "\n";
  }
  return s;
}

}  // namespace tagger::e2e
