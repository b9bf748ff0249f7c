// SPDX-License-Identifier: MIT
// The Save / Print / Revise questions on the prompt line.
#pragma once

#include <string>

#include "core/app.hpp"
#include "core/kinds.hpp"

namespace tagger {

// What the form does after the questions.
enum class AfterEntry {
  kRevise,    // edit the same entry again
  kNewEntry,  // a fresh entry in a form drawn again
  kLeave,     // back to the main menu
};

// Asks "Save This Entry?", stores and prints as answered, then "Revise This
// Entry?"; says what the form does next.
AfterEntry SaveEntryPrompt(App& app, Fields& f, const KindInfo& kind);
// Asks "Print Label Now?"; true for Yes.
bool PrintNowPrompt(App& app);
void ClearEntryFields(Fields& f);

}  // namespace tagger
