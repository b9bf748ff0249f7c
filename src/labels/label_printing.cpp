// SPDX-License-Identifier: MIT
// Sending labels to the printer, as the kind table's layouts give them.
#include "labels/label_printing.hpp"

#include "errors/error_handler.hpp"
#include "printer/printer.hpp"

namespace tagger {

void PrintLabelLines(App& app, const PrintedLabel& label, long number) {
  const Lines& lines = label.lines;
  Printer::Label on_stock(app.printer, static_cast<int>(lines.size()), label.end_modes, number);
  const std::span<const std::string> all(lines);
  app.printer.PrintLines(all.first(label.body));
  if (label.body == lines.size()) return;
  // Batch runs send these lines the same way: a failing one is retried or
  // skipped here, not by abandoning the run.
  ErrorHandler::Scope scope(app.err, Rule::kInPlace);
  app.printer.PrintLines(all.subspan(label.body));
}

void PrintLabelCopy(App& app, const KindInfo& kind, const Fields& f, long number) {
  PrintLabelLines(app, PrintedLines(kind, f, app.st.LabelSize, app.st.DiskFlag), number);
}

}  // namespace tagger
