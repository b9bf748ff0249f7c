#include "labels/entries.hpp"

namespace tagger {

void AddressEntry(App&) {}

}  // namespace tagger
