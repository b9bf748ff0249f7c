#include "labels/entries.hpp"

namespace tagger {

void SoftwareEntry(App&) {}

}  // namespace tagger
