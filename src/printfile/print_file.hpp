// Print File: the master-file menu, the session-file menu and the batch printers
// that print every record of a label file as one label each.
#pragma once

#include <string>
#include <string_view>

#include "core/app.hpp"

namespace tagger {

// The master-file menu. The main menu draws the box, then runs the menu until
// the user leaves Print File.
void DrawFileBox(App& app);
void FileMenu(App& app);

// The session-file menu, opened from the master-file menu's Today's Session
// entry. `review_file_name` and `review_flag` are handed on to Review.
void DrawSessionBox(App& app);
void SessionMenu(App& app, std::string& review_file_name, std::string& review_flag);

// The batch printers: one label per record of the named file, in file order.
void PrintBusinessFile(App& app, std::string_view file_name);
void PrintPersonalFile(App& app, std::string_view file_name);
void PrintFreestyleFile(App& app, std::string_view file_name);
void PrintSoftwareFile(App& app, std::string_view file_name);
void PrintVideoFile(App& app, std::string_view file_name);
using BatchPrinter = void (*)(App&, std::string_view);

// The "Printing. . ." box drawn before every label of a run.
void PrintingBox(Screen& s);

// What Enter on a file entry of either menu does: the name in the File field and
// "1 " in Qty, the run, a short pause, then the fields blanked again.
// `shown` is the 13-character File field text.
void PrintFileEntry(App& app, std::string_view shown, std::string_view file_name,
                    BatchPrinter printer);

}  // namespace tagger
