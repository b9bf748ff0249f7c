// SPDX-License-Identifier: MIT
// The boxes every screen draws: frames and shadows, the area clears, the label
// window and the program's red boxes.
#include "displays/boxes.hpp"

#include <algorithm>

#include "terminal/cp437.hpp"

namespace tagger {

// Builds every box from two kinds of text: UTF-8 glyphs for borders, and code page 437 bytes,
// where one byte is one column. DrawBox converts its rows and hands them to DrawBoxBytes, which
// writes them and their shadows through WriteBytes and Blank; these set the colours before each
// write. The screen keeps the last colours set, so boxes and most clears end by putting back 7 on
// 0. The message boxes differ only in place and text and share RedBox.
std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}
// The width counts characters, not bytes: the two corners take two columns and the glyph is
// repeated for the rest, so a width of 36 gives 34 dashes.
std::string TopBorder(int w) { return "┌" + Repeat("─", w - 2) + "┐"; }
std::string BottomBorder(int w) { return "└" + Repeat("─", w - 2) + "┘"; }
std::string Separator(int w) { return "├" + Repeat("─", w - 2) + "┤"; }
std::string EmptyRow(int w) { return "│" + std::string(w - 2, ' ') + "│"; }

void Write(Screen& s, int row, int col, Attr a, std::string_view utf8) {
  s.Color(a.fg, a.bg);
  s.Print(row, col, utf8);
}

void WriteBytes(Screen& s, int row, int col, Attr a, std::string_view bytes) {
  s.Color(a.fg, a.bg);
  s.Put(row, col, bytes);
}

void Blank(Screen& s, int row, int col, int n, Attr a) {
  static const std::string kBlanks(Screen::kCols, ' ');
  s.Color(a.fg, a.bg);
  // A count above the screen's width is cut to it, as the shared string of blanks is no longer
  // than one row.
  s.Put(row, col, std::string_view(kBlanks).substr(0, std::min(n, Screen::kCols)));
}

void Park(Screen& s, int row, int col) {
  s.HideCursor();
  s.Locate(row, col);
}

void DrawBoxBytes(Screen& s, int top, int left, Attr color, std::span<const std::string> rows,
                  Attr bottom_shadow) {
  s.HideCursor();
  int width = 0;
  int r = top;
  for (const std::string& bytes : rows) {
    // Byte count equals columns only because the rows are converted already. The last row's width
    // also sizes the bottom shadow, so all rows must be equally wide.
    width = static_cast<int>(bytes.size());
    WriteBytes(s, r, left, color, bytes);
    if (r > top) Blank(s, r, left + width, 2, {0, 0});
    ++r;
  }
  // One column in and one wider than the box, so it ends under the right shadow. The label window,
  // 36 wide from column 29, has its right shadow in columns 65-66 and this one in 30-66.
  Blank(s, r, left + 1, width + 1, bottom_shadow);
  s.Color(7, 0);
  // The (hidden) cursor rests inside the box, at the start of its first row of
  // text, until a bar or a field takes it.
  s.Locate(top + 1, left + 1);
}

void DrawBox(Screen& s, const Box& box) {
  std::vector<std::string> rows;
  rows.reserve(box.rows.size());
  for (std::string_view text : box.rows) rows.push_back(Cp437(text));
  DrawBoxBytes(s, box.top, box.left, box.color, rows, box.bottom_shadow);
}

// Blanks the rows from `from` to `to`, both included, and puts the colours back to 7 on 0 for
// whatever is written next.
static void ClearRows(Screen& s, int from, int to, int col, int n) {
  s.HideCursor();
  for (int r = from; r <= to; ++r) Blank(s, r, col, n, {1, 1});
  s.Color(7, 0);
}

void ClearScreenBody(Screen& s) { ClearRows(s, 3, 23, 1, 79); }
void ClearWorkArea(Screen& s) { ClearRows(s, 3, 23, 27, 54); }
void ClearLowerWorkArea(Screen& s) { ClearRows(s, 15, 23, 27, 54); }

void ClearLabelWindow(Screen& s) {
  s.HideCursor();
  // Exactly the inside of the frame DrawLabelWindow draws from row 16, column 29, so the border
  // stays.
  for (int r = 17; r <= 21; ++r) Blank(s, r, 30, 34, {0, 7});
}

void DrawLabelWindow(Screen& s) {
  std::string top = TopBorder(36), empty = EmptyRow(36), bottom = BottomBorder(36);
  DrawBox(s, {16, 29, {15, 7}, {top, empty, empty, empty, empty, empty, bottom}});
}

void DrawStyleColumn(Screen& s) {
  // clang-format off
  DrawBox(s, {16, 69, {15, 7},
              {"┌──────┐", "│ Nrml │", "│ Nrml │", "│ Nrml │", "│ Nrml │", "│ Nrml │", "└──────┘"}});
  // clang-format on
}

static void RedBox(Screen& s, int top, int left, std::string_view middle) {
  std::string bytes = Cp437(middle);
  // Measured after conversion, since a frame glyph takes three bytes in UTF-8: the "File Is
  // Already Opened" row is 32 bytes there but 28 columns.
  int w = static_cast<int>(bytes.size());
  std::string t = TopBorder(w), b = BottomBorder(w);
  DrawBox(s, {top, left, {15, 4}, {t, middle, b}});
}

void NoTempFilesBox(Screen& s) { RedBox(s, 16, 35, "│   No Temp Files In Directory    │"); }
void TempFilesInUseBox(Screen& s) { RedBox(s, 16, 35, "│ Temp Files In Use: Not Deleted  │"); }
void FileAlreadyOpenBox(Screen& s) { RedBox(s, 16, 30, "│  File Is Already Opened  │"); }
void ReviewNotFoundBox(Screen& s) { RedBox(s, 17, 32, "│  File Cannot Be Located  │"); }
void StopPlayingBox(Screen& s) { RedBox(s, 16, 30, "│  Stop Playing With Keys  │"); }
void FileNotFoundBox(Screen& s) { RedBox(s, 16, 30, "│  File Cannot Be Located  │"); }
void LabelSizeWarning(Screen& s) { RedBox(s, 16, 30, "│  Check Your Label Size!  │"); }

}  // namespace tagger
