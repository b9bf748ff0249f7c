// SPDX-License-Identifier: MIT
// The copy dialog after "Print Label Now?": asks how many copies, prints them and
// counts them in the Qty and Prn fields of the status panel.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "errors/error_handler.hpp"
#include "input/field_editor.hpp"
#include "labels/label_printing.hpp"
#include "printer/printer.hpp"

namespace tagger {
namespace {

constexpr Attr kPrompt{0, 3};
constexpr std::string_view kCountPrompt = "How Many Copies? [    ]                      ";
constexpr std::string_view kPrinting = "Printing. . .                                ";

// A count as the program writes numbers: the sign place, then the digits; a
// fraction without its leading zero (" .5").
std::string CountText(float v) {
  if (v == std::floor(v)) return NumberText(static_cast<long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  std::string s = buf;
  if (s.starts_with("0.")) s.erase(0, 1);
  return " " + s;
}

}  // namespace

void PrintLabel(App& app, const Fields& f, const KindInfo& kind) {
  ErrorHandler::Scope scope(app.err, Rule::kInPlace);
  // A printer that stays away gives the copies up after the fourth box, as a
  // fault that stays does after its fourth message.
  ErrorHandler::DeviceOutLimit limit(app.err, ErrorHandler::kRetryLimit + 1);
  State& st = app.st;
  Screen& s = app.scr;
  app.con.TrapsOff();
  int printed = 0;
  st.PrintFlag = false;

  float requested = 0;
  for (;;) {
    Write(s, 12, 31, kPrompt, kCountPrompt);
    const NumberCheck count = CheckNumber(EditField(app, 12, 50, 2));
    if (count.text == "0") break;
    if (count.text.empty() || count.kind == 0) continue;
    requested = NumberValue(count.text);
    Write(s, status::kRowCounts, status::kColQty, kPrompt, CountText(requested));
    // A count worth 0 (00, a lone point) prints nothing; .5 prints one copy.
    // The copies are one print job on a queue, named after what it prints.
    const long copies = static_cast<long>(std::ceil(requested));
    std::optional<Printer::Job> job;
    if (copies > 0)
      job.emplace(app.printer,
                  "tagger: " + std::string(kind.name) + " x " + std::to_string(copies));
    while (static_cast<float>(printed) < requested) {
      Write(s, 12, 31, kPrompt, kPrinting);
      Park(s, 12, 31);  // the field is done with: the cursor is hidden again
      // Numbered as Prn counts it, so a drop names the last copy that arrived.
      PrintLabelCopy(app, kind, f, printed + 1);
      st.PrintFlag = false;
      ++printed;
      Write(s, status::kRowCounts, status::kColPrn, kPrompt, NumberText(printed));
      app.con.Pause(pause::kBetweenCopies);
      // Take in what was typed meanwhile: F2 and F3 pressed while copies print
      // are dropped here, not served later at the next question.
      app.con.StepBoundary();
    }
    if (job) job->End();
    break;
  }

  BlankCount(s, status::kColQty, 3, kPrompt);
  BlankCount(s, status::kColPrn, 3, kPrompt);
  app.con.TrapsOff();
}

}  // namespace tagger
