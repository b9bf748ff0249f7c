// SPDX-License-Identifier: MIT
// Saving an entry: its record appended to the kind's master file, then to its
// session file, as one save that leaves both files with the label or neither.
#pragma once

#include "core/app.hpp"
#include "core/kinds.hpp"

namespace tagger {

// What a save left: the label in both files, in neither, or (the session
// file's step given up and the master's cut-back failed) in the master only.
enum class Saved { kBoth, kNeither, kMasterOnly };

// The master file first, then the session file, each opened and closed around
// its one line, as one save under the kind's lock and journal: when the session
// file's step is given up, the master record is cut back with it, so both files
// hold the label or neither does. When the cut-back fails too, the record
// stands in the master file only, and a later save of the same entry adds it to
// the session file alone.
Saved SaveRecord(App& app, const Fields& f, const KindInfo& info);

}  // namespace tagger
