// The one-line field editor that every form and the copy count use, and the
// number check of the copy count. Results go to State::FieldText, NumberText
// and NumberKind.
#pragma once

#include <string_view>

#include "core/app.hpp"

namespace tagger {

// Edits the field at row, first column and width on the screen; the text is read
// back from the cells. The F2/F3 traps must be off. Leaves the colours at 0 on 3.
void EditField(App& app, int row, int col, int width);

// Examines FieldText; sets NumberText and NumberKind and replaces FieldText.
void CheckNumber(State& st);

// The value of a text's leading numeric part (digits, one point, an exponent of
// "E", a sign and digits), in single precision; 0 when it has none.
float NumberValue(std::string_view text);

}  // namespace tagger
