// SPDX-License-Identifier: MIT
// The batch printers: every record of a label file printed as one label, in
// file order, in the label size in force when the label starts.
#include "core/label_layouts.hpp"
#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "labels/label_printing.hpp"
#include "printer/printer.hpp"
#include "printfile/print_file.hpp"
#include "records/record_files.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

// One record's fields from channel 1, into the fields of the last one; the rest
// of the seven stay empty.
void ReadRecord(App& app, int count, Fields& f) {
  for (int i = 0; i < count; ++i) app.files.ReadField(1, f[i]);
}

}  // namespace

void PrintLabelFile(App& app, const KindInfo& kind, std::string_view file_name) {
  // A file left open by an interrupted run is closed first.
  app.files.Close(1);
  long counter = 1;
  app.st.PrintFlag = true;
  app.files.OpenRead(1, file_name);
  const int count = kind.field_count;
  // The run is one print job on a queue, named after the file.
  Printer::Job job(app.printer, "tagger: " + std::string(file_name));
  // Lines go out in large writes; whatever is still held when the run is
  // abandoned is dropped.
  // A held line that fails names its own label in Prn, not the one the run
  // had reached.
  Printer::BatchHolding holding(app.printer, [&app](long number) {
    WriteBytes(app.scr, status::kRowCounts, status::kColPrn, {0, 3}, BatchCountText(number));
  });
  Fields f;
  PrintedLabel label;  // keeps its strings from label to label
  // The screen as it stood after the last box and count: when nothing else has
  // drawn since, the box is still there and is not drawn again.
  std::uint64_t drawn = 0;
  for (;;) {
    if (app.files.Eof(1)) {
      // The last labels go out now. When the handler stopped the run while
      // they did (the record file closed), the end-of-file test is made again
      // and fails, as it would have after that label without holding.
      holding.Flush();
      if (app.files.IsOpen(1)) {
        // Every label is handed over: on a print queue, Prn says the spooler
        // has them all while its job is followed.
        if (app.printer.HasJobs())
          WriteBytes(app.scr, status::kRowCounts, status::kColPrn, {0, 3},
                     BatchCountText(counter - 1));
        break;
      }
      continue;
    }
    ReadRecord(app, count, f);
    if (app.scr.Generation() != drawn) PrintingBox(app.scr);
    // The count moves only while nothing is held: then every label before
    // this one has left the program.
    if (holding.NothingHeld())
      WriteBytes(app.scr, status::kRowCounts, status::kColPrn, {0, 3}, BatchCountText(counter));
    drawn = app.scr.Generation();
    // The body under the run's rule; the feed or the wide layout by the routine
    // shared with single-label printing, which retries or skips a failing line
    // itself so the label is finished.
    PrintedLines(kind, f, app.st.LabelSize, false, label);
    PrintLabelLines(app, label, counter);
    holding.EndOfLabel();
    ++counter;
    // No pause between labels: the run goes as fast as the printer takes the
    // lines. F2 and F3 are served here, and the screen is shown now and then.
    app.con.StepBoundary();
  }
  job.End();
  app.files.Close(1);
  app.st.PrintFlag = false;
  ClearLowerWorkArea(app.scr);
}

void PrintingBox(Screen& s) {
  // Drawn before every label: converted once.
  static const std::vector<std::string> kRows = {Cp437("┌──────────────────────────┐"),
                                                 Cp437("│        Printing. . .     │"),
                                                 Cp437("└──────────────────────────┘")};
  DrawBoxBytes(s, 16, 30, {0, 7}, kRows);
}

void PrintFileEntry(App& app, const KindInfo& kind, std::string_view file_name) {
  WriteFileField(app.scr, file_name);
  Write(app.scr, status::kRowCounts, 11, {0, 3}, "1 ");
  PrintLabelFile(app, kind, file_name);
  app.con.Pause(pause::kAfterFile);
  Blank(app.scr, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
  BlankCount(app.scr, 11, 2, {0, 3});
  BlankCount(app.scr, 20, 3, {0, 3});
}

}  // namespace tagger
