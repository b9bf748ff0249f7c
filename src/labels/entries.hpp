// The label forms, one per kind, started from the main menu.
#pragma once

#include "core/app.hpp"

namespace tagger {

void AddressEntry(App& app);
void FreestyleEntry(App& app);
void SoftwareEntry(App& app);
void VideoEntry(App& app);

}  // namespace tagger
