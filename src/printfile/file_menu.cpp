#include "printfile/print_file.hpp"

namespace tagger {

void DrawFileBox(App&) {}
void FileMenu(App&) {}

}  // namespace tagger
