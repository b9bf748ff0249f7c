// SPDX-License-Identifier: MIT
// What every routine above the platform works with: the screen and keyboard, the
// printer, the record files, the shared state and the error handler. The
// printer and the record files are named here only: a routine that prints or
// reads includes what it uses (printer/printer.hpp, records/record_files.hpp).
#pragma once

#include "core/state.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"

namespace tagger {

class ErrorHandler;
class Printer;
class RecordFiles;

// Timed stand-ins for the counting pauses.
namespace pause {
constexpr Millis kStartUp{400};
constexpr Millis kCannotOpen{1500};
constexpr Millis kKeyPause{2000};
constexpr Millis kUnknownError{1500};
constexpr Millis kTestLabel{500};
constexpr Millis kBetweenCopies{100};
constexpr Millis kAfterFile{1};  // lets the user see the count; a batch run is not held up
}  // namespace pause

struct App {
  Console& con;
  Screen& scr;
  Printer& printer;
  RecordFiles& files;
  State& st;
  ErrorHandler& err;
};

}  // namespace tagger
