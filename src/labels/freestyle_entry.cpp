#include "labels/entries.hpp"

namespace tagger {

void FreestyleEntry(App&) {}

}  // namespace tagger
