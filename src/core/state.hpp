// SPDX-License-Identifier: MIT
// The program-wide values, one instance for the whole run, in one place.
#pragma once

#include <string>

#include "core/label_size.hpp"
#include "printer/port.hpp"

namespace tagger {

struct State {
  ShownPort PortName;  // the port the output channel is open on, as shown
  ::tagger::LabelSize LabelSize = ::tagger::LabelSize::kOneInch;
  std::string MenuState = "Center";  // the highlighted main-menu item
  bool PrintFlag = false;            // while a batch run prints, after a time-out
  bool AbortFlag = false;            // after a batch run was stopped, while deleting
  bool ReviewFlag = false;           // while a session file is shown
  std::string ReviewFileName;        // the session file being shown
  bool DiskFlag = false;             // while a 3 1/2 inch diskette label is entered
  // A save given up after its master record could not be taken back: that
  // master file, the record line and where the line ends in it. Saving the same
  // entry again adds it to the session file only, while the line still stands.
  std::string MasterOnlyFile, MasterOnlyLine;
  // True when the printer dropped bytes and could not say how many: the user
  // is told once, at the main menu, that the stock may be out of step.
  bool OutOfStepFlag = false;
  long long MasterOnlyEnd = -1;
};

}  // namespace tagger
