// SPDX-License-Identifier: MIT
// The Save / Print / Revise questions on the prompt line.
#pragma once

#include <string>

#include "core/app.hpp"
#include "core/kinds.hpp"

namespace tagger {

// Asks "Save This Entry?", stores and prints as answered, then "Revise This
// Entry?"; sets answer to "Y" (edit again), "N" (new entry) or "E" (leave).
void SaveEntryPrompt(App& app, Fields& f, const KindInfo& kind, std::string& answer);
// Asks "Print Label Now?"; answer "Y" or "N".
void PrintNowPrompt(App& app, std::string& answer);
void ClearEntryFields(Fields& f);

// Blanks the form panel (rows 4-10, columns 30-75) in 3 on 3.
void FillFormPanel(Screen& s);

}  // namespace tagger
