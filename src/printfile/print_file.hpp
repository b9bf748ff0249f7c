// SPDX-License-Identifier: MIT
// Print File: the master-file menu, the session-file menu and the batch printer
// that prints every record of a label file as one label each.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/app.hpp"
#include "core/kinds.hpp"
#include "displays/choice_bar.hpp"

namespace tagger {

// The master-file menu. The main menu draws the box, then runs the menu until
// the user leaves Print File.
void DrawFileBox(Screen& s);
void FileMenu(App& app);

// The session-file menu, opened from the master-file menu's Today's Session
// entry. `review_file_name` and `review_flag` are handed on to Review.
void DrawSessionBox(Screen& s);
void SessionMenu(App& app, std::string& review_file_name, bool& review_flag);

// What both menus do: the bar over `entries`, where every entry of a kind
// prints that kind's master file, or its session file when `session`. Returns
// the other entry chosen with Enter, or nullptr when the menu was left with Esc.
const Choice* RunFileList(App& app, std::span<const Choice> entries, bool session);

// The batch printer: one label of `kind` per record of the named file, in file
// order.
void PrintLabelFile(App& app, const KindInfo& kind, std::string_view file_name);

// The "Printing. . ." box drawn before every label of a run.
void PrintingBox(Screen& s);

// What Enter on a file entry of either menu does: the file name in the File
// field and "1 " in Qty, the run, a short pause, then the fields blanked again.
void PrintFileEntry(App& app, const KindInfo& kind, std::string_view file_name);

}  // namespace tagger
