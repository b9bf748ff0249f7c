// SPDX-License-Identifier: MIT
// Review: the menu of the five session files and the viewer that shows a
// session file's records one at a time in the label window.
#pragma once

#include <string>

#include "core/app.hpp"

namespace tagger {

// Clears the work area, draws the review box, runs its menu, clears again.
void ReviewSession(App& app, std::string& review_file_name, bool& review_flag);
void DrawReviewBox(Screen& s);
void ReviewMenu(App& app, std::string& review_file_name, bool& review_flag);

// Shows the records of the named session file of `kind`, one a screen,
// stepping on with Space and leaving early with Esc; both the name and the flag
// are empty when it returns.
void ViewSessionFile(App& app, const KindInfo& kind, std::string& review_file_name,
                     bool& review_flag);

}  // namespace tagger
