// SPDX-License-Identifier: MIT
// The record line of a label file.
#pragma once

#include <string>

#include "core/kinds.hpp"

namespace tagger {

// The record line: the first `count` fields, each quoted, commas between, CR LF
// at the end.
std::string RecordLine(const Fields& f, int count);

}  // namespace tagger
