// SPDX-License-Identifier: MIT
// Framed boxes with their shadows, the area clears and the shared panels.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/screen.hpp"

namespace tagger {

struct Attr {
  int fg, bg;
};

// A framed box: top row, left column, colours and its row texts (UTF-8), each
// exactly as wide as the box. Drawing writes each row, the two-column right
// shadow from the second row on and the bottom shadow one column in, then
// leaves the colours at 7 on 0.
struct Box {
  int top, left;
  Attr color;
  std::vector<std::string_view> rows;
  Attr bottom_shadow{0, 0};
};
void DrawBox(Screen& s, const Box& box);
// The same for row texts converted to code page 437 already (a box drawn over
// and over, such as the one before every label of a batch run).
void DrawBoxBytes(Screen& s, int top, int left, Attr color, std::span<const std::string> rows,
                  Attr bottom_shadow = {0, 0});

// Texts of box borders, W characters wide in all.
std::string TopBorder(int width);
std::string BottomBorder(int width);
std::string Separator(int width);  // ├───┤
std::string EmptyRow(int width);   // │   │
std::string Repeat(std::string_view glyph, int n);

// Writes a UTF-8 text in the given colours.
void Write(Screen& s, int row, int col, Attr a, std::string_view utf8);
// Writes code page 437 bytes in the given colours.
void WriteBytes(Screen& s, int row, int col, Attr a, std::string_view bytes);
// Writes n blanks.
void Blank(Screen& s, int row, int col, int n, Attr a);
// Hides the cursor and rests it at a place: where the user looks while the
// program waits (the first cell of a message), for screen readers and for
// terminals that cannot hide it. Writing moves the cursor on; this puts it back.
void Park(Screen& s, int row, int col);

void ClearScreenBody(Screen& s);     // rows 3-23, columns 1-79, 1 on 1
void ClearWorkArea(Screen& s);       // rows 3-23, columns 27-80
void ClearLowerWorkArea(Screen& s);  // rows 15-23, columns 27-80
void ClearLabelWindow(Screen& s);    // rows 17-21, columns 30-63; leaves 0 on 7

void DrawLabelWindow(Screen& s);
void DrawStyleColumn(Screen& s);

// The red message boxes.
void NoTempFilesBox(Screen& s);
// Where "No Temp Files In Directory" goes: another copy of the program is using
// the session files, which are kept.
void TempFilesInUseBox(Screen& s);
void FileAlreadyOpenBox(Screen& s);
void ReviewNotFoundBox(Screen& s);
void StopPlayingBox(Screen& s);
void FileNotFoundBox(Screen& s);
void LabelSizeWarning(Screen& s);

}  // namespace tagger
