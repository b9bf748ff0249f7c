#include "shell/alignment.hpp"

namespace tagger {

void AlignLabel(App&) {}

}  // namespace tagger
