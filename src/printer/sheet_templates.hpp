// SPDX-License-Identifier: MIT
// The sheets of labels an office printer takes: each template's page, grid and
// label, in PostScript points (1/72 in), one row each, with its equivalents.
#pragma once

#include <span>
#include <string_view>

namespace tagger {

// One sheet of labels. The label in column c, row r (from 0) has its top left
// corner at (left_margin + c * column_pitch, top_margin + r * row_pitch),
// measured from the page's top left corner.
struct SheetTemplate {
  std::string_view name;         // "avery-5160"
  std::string_view equivalents;  // other makers' numbers of the same layout, ", " between
  double page_width, page_height;
  int columns, rows;
  double label_width, label_height;
  double left_margin, top_margin, column_pitch, row_pitch;
};

// Every template, in the order the manual lists them.
std::span<const SheetTemplate> SheetTemplates();

// The template a name stands for, without regard to case: its own name
// ("avery-5160"), its number alone ("5160") or one of its equivalents, with
// or without "avery-" before it; null when none.
const SheetTemplate* FindSheetTemplate(std::string_view name);

}  // namespace tagger
