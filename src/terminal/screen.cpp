// SPDX-License-Identifier: MIT
// The screen of cells: writing, clearing and reading back its text and colours.
#include "terminal/screen.hpp"

#include <algorithm>

#include "terminal/cp437.hpp"

namespace tagger {

void Screen::Color(int fg, int bg) {
  fg_ = fg & 15;
  bg_ = bg & 7;
}

void Screen::Put(int row, int col, std::string_view bytes) {
  if (row >= 1 && row <= kRows && col <= kCols && !bytes.empty()) {
    // The part of the text that falls on the row, clipped at both ends.
    long first = col < 1 ? 1 - static_cast<long>(col) : 0;
    long last = std::min<long>(static_cast<long>(bytes.size()), kCols - col + 1);
    const Cell pen{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    Cell* cell = &cells_[row - 1][col - 1 + first];
    for (long i = first; i < last; ++i, ++cell) {
      *cell = pen;
      cell->ch = static_cast<std::uint8_t>(bytes[i]);
    }
  }
  // The next write starts at column 1 of the next row; the last row stays put
  // rather than scrolling.
  cursor_row_ = row < kRows ? row + 1 : kRows;
  cursor_col_ = 1;
  Touch();
}

void Screen::Print(int row, int col, std::string_view utf8) { Put(row, col, Cp437(utf8)); }

void Screen::Cls() {
  for (auto& line : cells_)
    for (auto& cell : line)
      cell = Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  cursor_row_ = cursor_col_ = 1;
  Touch();
}

void Screen::Locate(int row, int col) {
  if (row >= 1 && row <= kRows) cursor_row_ = row;
  if (col >= 1 && col <= kCols) cursor_col_ = col;
  Touch();
}

const Cell& Screen::At(int row, int col) const {
  static const Cell kOutside{};
  if (row < 1 || row > kRows || col < 1 || col > kCols) return kOutside;
  return cells_[row - 1][col - 1];
}

std::string Screen::RowText(int row, int from, int to) const {
  std::string bytes;
  for (int c = from; c <= to; ++c) bytes += static_cast<char>(CellChar(row, c));
  return Cp437ToUtf8(bytes);
}

}  // namespace tagger
