// SPDX-License-Identifier: MIT
// The printer port and label size settings: the start-up dialogs and the F2/F3
// dialogs that edit the status panel's Port and Size fields in place.
#pragma once

#include <string>

#include "core/app.hpp"

namespace tagger {

void DrawPortDefaultPanel(Screen& s);
void PortDialog(App& app);
void PortChange(App& app, ShownPort& port_name);

void DrawLabelDefaultPanel(Screen& s);
void SizeDialog(App& app);
void SizeChange(App& app, LabelSize& label_size);

// The trap routines: both traps off while the dialog runs, on again afterwards.
void PortTrap(App& app);
void SizeTrap(App& app);

}  // namespace tagger
