// SPDX-License-Identifier: MIT
// Printer alignment: a fixed sample label on the screen, printed on request as
// often as the user likes while the label stock is lined up in the printer.
#include "shell/alignment.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "errors/error_handler.hpp"
#include "labels/label_printing.hpp"
#include "printer/printer.hpp"

namespace tagger {
namespace {

// The sample label, the same on the screen and on paper.
constexpr std::array<std::string_view, 5> kSampleLabel{
    "Cedar Hollow Supply Co.   Branch", "--------------------------------",
    "Jane Q. Sample    Department (A)", "742 Willow Street  --  1st Floor",
    "Springdale, Anystate       12345"};

constexpr int kQuestionRow = 12;

constexpr std::array<Choice, 2> kPrintQuestion{{
    {"Yes", kQuestionRow, "  Yes  ", 50, "   es  ", 50, "Y", 52, "No", "No"},
    {"No", kQuestionRow, "  No  ", 57, "   o  ", 57, "N", 59, "Yes", "Yes"},
}};

constexpr Attr kRed{15, 4};
constexpr Attr kYellowOnRed{14, 4};

// The instructions, five rows of the box's inner width. They are kept as one
// run of text, "Align-" and "ment" in it with blanks between: lintian joins
// only the first word broken at a line's end in all of a binary's strings, so
// kept as two lines, whether it saw "ment" alone would hang on the bytes
// around it, and its override (cmake/lintian) would be now used, now unused.
constexpr std::size_t kInnerWidth = 46;
constexpr std::string_view kInstructions =
    "  Displayed In The Window Below Is A Sample   "
    "  Label. Use This Label To Check The Align-   "
    "  ment Of Your Printer.  Continue To Use      "
    "  This Routine Until Alignments Meet Your     "
    "  Satisfaction.                               ";
static_assert(kInstructions.size() == 5 * kInnerWidth);

void DrawInstructionsBox(Screen& s) {
  std::string top = TopBorder(48), empty = EmptyRow(48), sep = Separator(48),
              bottom = BottomBorder(48);
  std::array<std::string, 5> text;
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = "│" + std::string(kInstructions.substr(i * kInnerWidth, kInnerWidth)) + "│";
  DrawBox(s, {3,
              29,
              kRed,
              {top, empty, text[0], text[1], text[2], text[3], text[4], empty, sep,
               "│  Print Test Label?   Yes    No               │", bottom}});
  Write(s, kQuestionRow, 50, {0, 7}, "  Yes  ");
  Write(s, kQuestionRow, 59, kYellowOnRed, "N");
  s.Color(7, 0);
}

void DrawSampleLabel(Screen& s) {
  s.HideCursor();
  int row = 17;
  for (std::string_view line : kSampleLabel) Write(s, row++, 31, {0, 7}, line);
  DrawStyleColumn(s);
}

void PrintTestLabel(App& app) {
  constexpr std::string_view kPrinting = " Printing. . .                               ";
  Write(app.scr, kQuestionRow, 31, kRed, kPrinting);
  Park(app.scr, kQuestionRow, 31);
  app.con.Present();
  // A Device Out box of an earlier test label marks the state as after a
  // time-out; cleared, as before copies, so a fault in this one gets the
  // single label's message rather than a Print File run's.
  app.st.PrintFlag = false;
  // Printed as a freestyle label of its five lines, so it takes exactly the
  // height of one label of the current size: 6, 9 or 18 lines.
  Fields sample;
  std::copy(kSampleLabel.begin(), kSampleLabel.end(), sample.begin());
  try {
    Printer::Job job(app.printer, "tagger: Test Label");
    app.printer.SampleJob();  // a sheet of labels gets a whole sheet of it
    PrintLabelLines(app, PrintedLines(Info(Kind::kFreestyle), sample, app.st.LabelSize, false));
    job.End();
    // An error message may have covered the prompt line meanwhile.
    Write(app.scr, kQuestionRow, 31, kRed, kPrinting);
    Park(app.scr, kQuestionRow, 31);
    app.con.Pause(pause::kTestLabel);
  } catch (const GivenUp&) {
    // The printer kept failing: say so, then ask again, so that the test label
    // can be tried once the printer is put right (or the alignment left).
    app.err.Tell("Given Up: Test Label Not Printed/Press [Esc]");
    Write(app.scr, kQuestionRow, 31, kRed, kPrinting);
  }
  Write(app.scr, kQuestionRow, 32, kRed, "Print Test Label?   Yes    No");
  Write(app.scr, kQuestionRow, 59, kYellowOnRed, "N");
}

void PrintQuestion(App& app) {
  app.scr.HideCursor();
  ChoiceBar bar(app.scr, kPrintQuestion, kRedQuestionColors, Axis::kHorizontal);
  bar.Remember(kQuestionRow, 50, 52);
  bar.Highlight("Yes");
  while (bar.Choose(app.con) == key::kEnter && bar.Current() == &kPrintQuestion[0]) {
    PrintTestLabel(app);
    bar.Highlight("Yes");
  }
}

}  // namespace

void AlignLabel(App& app) {
  DrawInstructionsBox(app.scr);
  DrawLabelWindow(app.scr);
  DrawSampleLabel(app.scr);
  PrintQuestion(app);
}

}  // namespace tagger
