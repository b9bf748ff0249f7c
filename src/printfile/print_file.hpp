// Print File: the master-file menu, the session-file menu and the batch printers.
#pragma once

#include "shell/app.hpp"

namespace tagger {

void DrawFileBox(App& app);
void FileMenu(App& app);

}  // namespace tagger
