// SPDX-License-Identifier: MIT
// Sending labels to the printer, as the kind table's layouts give them.
#include "labels/layouts.hpp"

#include "errors/error_handler.hpp"
#include "printer/printer.hpp"

namespace tagger {

void PrintLabelLines(App& app, const PrintedLabel& label, long number) {
  const Lines& lines = label.lines;
  Printer::Label on_stock(app.printer, static_cast<int>(lines.size()), label.end_modes, number);
  for (std::size_t i = 0; i < label.body; ++i) app.printer.PrintLine(lines[i]);
  if (label.body == lines.size()) return;
  // Batch runs send these lines the same way: a failing one is retried or
  // skipped here, not by abandoning the run.
  ErrorHandler::Scope scope(app.err, Rule::kInPlace);
  for (std::size_t i = label.body; i < lines.size(); ++i) app.printer.PrintLine(lines[i]);
}

void PrintLabelCopy(App& app, const KindInfo& kind, const Fields& f, long number) {
  PrintLabelLines(app, PrintedLines(kind, f, app.st.LabelSize, app.st.DiskFlag), number);
}

}  // namespace tagger
