// SPDX-License-Identifier: MIT
// The 80 x 25 screen of cells that every routine draws on. The terminal backend
// copies it to the real terminal; tests read it back directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tagger {

struct Cell {
  std::uint8_t ch = ' ';  // code page 437 byte
  std::uint8_t fg = 7;    // 0-15
  std::uint8_t bg = 0;    // 0-7
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Current colour pair for the following writes.
  void Color(int fg, int bg);
  int Fg() const { return fg_; }
  int Bg() const { return bg_; }
  void Border(int color) {
    border_ = color;
    Touch();
  }
  int BorderColor() const { return border_; }

  // Writes code page 437 bytes at a 1-based row and column in the current colours,
  // clipped at column 80; never scrolls. Afterwards the cursor is at column 1 of
  // the next row.
  void Put(int row, int col, std::string_view bytes);
  // The same for a UTF-8 screen text, converted to code page 437 first.
  void Print(int row, int col, std::string_view utf8);
  // Every cell blank in the current colours.
  void Cls();

  void Locate(int row, int col);
  void ShowCursor() {
    cursor_visible_ = true;
    Touch();
  }
  void HideCursor() {
    cursor_visible_ = false;
    Touch();
  }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }

  // What was last written to a cell (1-based).
  const Cell& At(int row, int col) const;
  std::uint8_t CellChar(int row, int col) const { return At(row, col).ch; }

  // Row text as UTF-8 glyphs; cols from..to inclusive (tests, captures).
  std::string RowText(int row, int from = 1, int to = kCols) const;

  // Bumped on every change, so a backend can skip redrawing an unchanged screen.
  std::uint64_t Generation() const { return generation_; }

 private:
  void Touch() { ++generation_; }

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int fg_ = 7, bg_ = 0, border_ = 0;
  int cursor_row_ = 1, cursor_col_ = 1;
  bool cursor_visible_ = true;
  std::uint64_t generation_ = 0;
};

}  // namespace tagger
