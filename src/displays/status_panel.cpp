// SPDX-License-Identifier: MIT
// The status panel's frame and fields, and the numbers and counts written there.
#include "displays/status_panel.hpp"

namespace tagger {

// Draws the panel's frame with the port and size filled in, and offers helpers for the fields that
// change later. The frame's rows contain blanks where the values go, so it has to be drawn before
// the file name and counts are written. NumberText and BatchCountText only build strings; the
// other functions write to the screen.
void DrawStatusPanel(Screen& s, std::string_view port_name, std::string_view label_size) {
  // clang-format off
  DrawBox(s, {16, 3, {15, 3},
              {"┌────────────────────┐", "│ File:              │", "├────────────────────┤",
               "│ Port:              │", "│ Size:              │", "│  Qty:     Prn:     │",
               "└────────────────────┘"},
              {15, 0}});
  // clang-format on
  WriteBytes(s, status::kRowPort, status::kColValue, {0, 3}, port_name);
  WriteBytes(s, status::kRowSize, status::kColValue, {0, 3}, label_size);
}

void WriteFileField(Screen& s, std::string_view name) {
  std::string shown(name);
  // Pads a short name and cuts a long one, so the field is always overwritten in full.
  shown.resize(status::kWidthFile, ' ');
  Write(s, status::kRowFile, status::kColFile, {0, 3}, shown);
}

// The leading blank stands in the sign's place: 5 gives " 5" and -5 gives "-5".
std::string NumberText(long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string BatchCountText(long n) {
  constexpr std::size_t kWidth = status::kEndPrn - status::kColPrn + 1;
  std::string digits = std::to_string(n);
  // Gives up the trailing blank first, then the leading one, before shortening the number.
  if (digits.size() + 2 <= kWidth) return " " + digits + " ";
  if (digits.size() + 1 <= kWidth) return " " + digits;
  if (digits.size() <= kWidth) return digits;
  std::string text;
  for (const char* unit : {"k", "M", "G"}) {
    // Division drops the remainder. In a field of five columns 1234567 becomes " 1234k", still too
    // wide, then " 1M".
    n /= 1000;
    text = " " + std::to_string(n) + unit;
    if (text.size() <= kWidth) break;
  }
  return text;
}

void BlankCount(Screen& s, int col, int n, Attr a) {
  Blank(s, status::kRowCounts, col, n, a);
  const bool qty = col <= status::kEndQty;
  const int first = qty ? status::kColQty : status::kColPrn;
  const int last = qty ? status::kEndQty : status::kEndPrn;
  // Clears what a longer earlier count left elsewhere in the same field, touching only cells that
  // aren't blank.
  for (int c = first; c <= last; ++c)
    if (s.CellChar(status::kRowCounts, c) != ' ') Blank(s, status::kRowCounts, c, 1, a);
}

}  // namespace tagger
