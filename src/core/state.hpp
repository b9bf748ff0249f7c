// The program-wide values, one instance for the whole run, in one place.
#pragma once

#include <string>

#include "core/label_text.hpp"  // the label sizes LabelSize holds

namespace tagger {

struct State {
  std::string PortName = "LPT1";     // the device the output channel is open on
  std::string LabelSize = "1 Inch";  // "1 Inch", "1-1/2 Inch" or "2-3/4 Inch"
  std::string MenuState = "Center";  // the highlighted main-menu item
  std::string PrintFlag;             // "T" while a batch run prints, after a time-out
  std::string AbortFlag;             // "T" after a batch run was stopped, while deleting
  std::string ReviewFlag;            // "T" while a session file is shown
  std::string ReviewFileName;        // the session file being shown
  std::string DiskFlag;              // "T" while a 3 1/2 inch diskette label is entered
  // A save given up after its master record could not be taken back: that
  // master file, the record line and where the line ends in it. Saving the same
  // entry again adds it to the session file only, while the line still stands.
  std::string MasterOnlyFile, MasterOnlyLine;
  // "T" when the printer dropped bytes and could not say how many: the user is
  // told once, at the main menu, that the stock may be out of step.
  std::string OutOfStepFlag;
  long long MasterOnlyEnd = -1;
};

}  // namespace tagger
