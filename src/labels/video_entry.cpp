#include "labels/entries.hpp"

namespace tagger {

void VideoEntry(App&) {}

}  // namespace tagger
