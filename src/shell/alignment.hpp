// SPDX-License-Identifier: MIT
// Printer alignment: a sample label shown and printed as often as asked.
#pragma once

#include "core/app.hpp"

namespace tagger {

void AlignLabel(App& app);

}  // namespace tagger
