// SPDX-License-Identifier: MIT
// The one-line field editor that every form and the copy count use, and the
// number check of the copy count.
#pragma once

#include <string>
#include <string_view>

#include "core/app.hpp"

namespace tagger {

// Edits the field at row, first column and width on the screen and returns its
// text, read back from the cells. The F2/F3 traps must be off. Leaves the
// colours at 0 on 3.
std::string EditField(App& app, int row, int col, int width);

// What the number check makes of a field's text.
struct NumberCheck {
  // The number's characters: the text without blanks and without the signs,
  // points and exponents it refused.
  std::string text;
  // 0: no number; -1: a fraction; -2: whole, beyond +-32768; -3: whole, within.
  int kind;
  // The field text afterwards: as given unless it starts a number, else `text`.
  std::string field;
};
NumberCheck CheckNumber(std::string_view field_text);

// The value of a text's leading numeric part (digits, one point, an exponent of
// "E", a sign and digits), in single precision; 0 when it has none.
float NumberValue(std::string_view text);

}  // namespace tagger
