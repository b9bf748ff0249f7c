// SPDX-License-Identifier: MIT
// The program from entry to end, on whatever platform it is handed.
#include <exception>

#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "errors/error_handler.hpp"
#include "printer/printer.hpp"
#include "records/record_files.hpp"
#include "shell/shell.hpp"

namespace tagger {

int RunProgram(Screen& screen, Terminal& terminal, Clock& clock, PortTable ports,
               const std::filesystem::path& dir) {
  State state;
  ErrorHandler handler;
  Console console(screen, terminal, clock);
  Printer printer(handler, std::move(ports));
  RecordFiles files(handler, dir);
  App app{console, screen, printer, files, state, handler};
  handler.Attach(app);
  // Printed lines held back go out before a record file's failure is shown,
  // and before a trap takes the screen: they were printed first.
  files.BeforeFailure([&printer] { printer.FlushHeld(); });
  console.BeforeTraps([&printer] { printer.FlushHeld(); });
  // Whatever the printer waits for, the screen shows where things stand.
  printer.BeforeWaiting([&console] { console.Present(); });
  // A print job the spooler has that waits in its queue says so, and Esc stops
  // the waiting (the job prints when its turn comes).
  printer.WhileJobWaits([&handler](Millis wait) { return handler.JobWaits(wait); },
                        [&handler] { handler.JobWaitOver(); });
  // Labels the printer dropped are not printed: Prn shows the last label that
  // went out whole.
  printer.AfterDrop([&screen, &state](std::optional<long> last_whole) {
    if (!last_whole) {
      state.OutOfStepFlag = true;
      return;
    }
    WriteBytes(screen, status::kRowCounts, status::kColPrn, {0, 3}, BatchCountText(*last_whole));
  });
  try {
    try {
      StartUp(app);
      MainMenu(app);
    } catch (const std::exception&) {
      // A failure the handler has no code for.
      handler.Unknown();
    } catch (const BackToMainMenu&) {
      // Only the main menu takes work back; before it stands, nothing can go on.
      handler.Unknown();
    } catch (const AbandonPrintFile&) {
      handler.Unknown();
    }
  } catch (const ProgramEnd& end) {
    console.Present();
    return end.status;
  }
}

}  // namespace tagger
