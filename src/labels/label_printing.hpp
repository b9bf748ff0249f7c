// SPDX-License-Identifier: MIT
// Printing a label on channel 2: one copy as the kind table's layout gives it,
// and the copy dialog that asks how many.
#pragma once

#include "core/app.hpp"
#include "core/label_layouts.hpp"

namespace tagger {

// Sends the lines of a printed label as one label on the stock (Printer::Label:
// it keeps its height however its printing ends): the body under the rule in force, then the feed
// (or the whole wide layout) through the routine shared with batch runs, which retries or skips a
// failing line in place. `number` is what the screen shows for the label (a batch run's count,
// a copy's number), which a drop names as the last label that arrived whole.
void PrintLabelLines(App& app, const PrintedLabel& label, long number = 0);
// One copy in the current label size (wide while DiskFlag is set); `number`
// is the copy's, as Prn shows it.
void PrintLabelCopy(App& app, const KindInfo& kind, const Fields& f, long number = 0);
// The copy dialog: asks how many copies and prints them.
void PrintLabel(App& app, const Fields& f, const KindInfo& kind);

}  // namespace tagger
