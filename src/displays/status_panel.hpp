// SPDX-License-Identifier: MIT
// The status panel at the lower left: its frame, the places of its File, Port,
// Size, Qty and Prn fields, and how numbers and counts are written in them.
#pragma once

#include <string>
#include <string_view>

#include "displays/boxes.hpp"
#include "terminal/screen.hpp"

namespace tagger {

// The status panel with the port and size; leaves 0 on 3.
void DrawStatusPanel(Screen& s, std::string_view port_name, std::string_view label_size);

// Status panel fields, all written in 0 on 3.
namespace status {
constexpr int kRowFile = 17, kColFile = 11, kWidthFile = 13;
constexpr int kRowPort = 19, kRowSize = 20, kColValue = 11;
constexpr int kRowCounts = 21, kColQty = 10, kColPrn = 19;
// The last cells of the two count fields: Qty runs up to "Prn:", Prn up to the
// panel's border.
constexpr int kEndQty = 14, kEndPrn = 23;
}  // namespace status

// The Prn count as a batch run writes it from column 19: a blank, the digits
// and a blank, kept inside the field so that a long count never overwrites the
// panel's border. The trailing blank goes first, then the leading one; a count
// of more than five digits is shown in thousands ("123456" as " 123k").
std::string BatchCountText(long n);
// Blanks `n` cells of a count field on the counts row from `col`, and then any
// other cell of that field that a longer count left written, so that no digit
// outlives its count.
void BlankCount(Screen& s, int col, int n, Attr a);

// The status panel's File field: `name` in the field's width, blank-padded.
void WriteFileField(Screen& s, std::string_view name);

// A number as the program writes it: a blank (the sign place) then the digits.
std::string NumberText(long n);

}  // namespace tagger
