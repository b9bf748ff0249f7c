// SPDX-License-Identifier: MIT
// The Save / Print / Revise questions on the prompt line, and what each answer
// does to the entry.
#include "labels/prompts.hpp"

#include <array>
#include <span>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "displays/status_panel.hpp"
#include "errors/error_handler.hpp"
#include "labels/entry_save.hpp"
#include "labels/label_printing.hpp"

namespace tagger {
namespace {

// Puts up to three questions on one prompt line and turns the answers into what the form does
// next. Each question goes through one routine that draws the line, runs a choice bar and reduces
// the result to Yes, No, Exit or Esc. A Yes to saving writes the record first and offers printing
// only once both files hold it. Apart from Exit or Esc at the save question, every path ends at
// the revise question, whose answer decides the return value.
constexpr int kRow = 12, kCol = 31, kWidth = 45;

// Columns must match the question text written from column 31: its 22 characters before "Yes" put
// the Y at 53, so the bar text with two leading blanks starts at 51.
constexpr std::array<Choice, 2> kPrintAnswers{{
    {"YesPrint", kRow, "  Yes  ", 51, "   es  ", 51, "Y", 53, "NoPrint", "NoPrint"},
    {"NoPrint", kRow, "  No  ", 58, "   o  ", 58, "N", 60, "YesPrint", "YesPrint"},
}};
constexpr std::array<Choice, 3> kSaveAnswers{{
    {"YesSave", kRow, "  Yes  ", 51, "   es  ", 51, "Y", 53, "ExitSave", "NoSave"},
    {"NoSave", kRow, "  No  ", 58, "   o  ", 58, "N", 60, "YesSave", "ExitSave"},
    {"ExitSave", kRow, "  Exit  ", 64, "   xit  ", 64, "E", 66, "NoSave", "YesSave"},
}};
constexpr std::array<Choice, 3> kReviseAnswers{{
    {"YesRevise", kRow, "  Yes  ", 51, "   es  ", 51, "Y", 53, "ExitRevise", "NoRevise"},
    {"NoRevise", kRow, "  No  ", 58, "   o  ", 58, "N", 60, "YesRevise", "ExitRevise"},
    {"ExitRevise", kRow, "  Exit  ", 64, "   xit  ", 64, "E", 66, "NoRevise", "YesRevise"},
}};

enum class Answer { kYes, kNo, kExit, kEsc };

// Asks one question on the prompt line and waits for Enter or Esc. Hot letters
// and Left/Right only move the bar.
Answer Ask(App& app, std::string_view line, std::span<const Choice> answers) {
  Screen& s = app.scr;
  s.HideCursor();
  Write(s, kRow, kCol, kPromptColors.plain, line);
  Write(s, kRow, 51, kPromptColors.bar, "  Yes  ");
  Write(s, kRow, 60, kPromptColors.hot, "N");
  if (answers.size() > 2) Write(s, kRow, 66, kPromptColors.hot, "E");
  ChoiceBar bar(s, answers, kPromptColors, Axis::kHorizontal);
  bar.Remember(kRow, 51, 53);
  bar.Highlight(answers[0].state);
  if (bar.Choose(app.con) == key::kEsc) return Answer::kEsc;
  // The answers are Yes, No and, where it is asked, Exit, in that order.
  const Choice* chosen = bar.Current();
  // Compared by address, so the bar has to hand back an entry of the same array it was given.
  if (chosen == &answers[0]) return Answer::kYes;
  if (chosen == &answers[1]) return Answer::kNo;
  return Answer::kExit;
}

void ClearPromptLine(Screen& s) { Blank(s, kRow, kCol, kWidth, kPromptColors.plain); }

}  // namespace

void ClearEntryFields(Fields& f) {
  for (auto& field : f) field.clear();
}

// Esc counts as No here.
bool PrintNowPrompt(App& app) {
  return Ask(app, "Print Label Now?      Yes    No              ", kPrintAnswers) == Answer::kYes;
}

AfterEntry SaveEntryPrompt(App& app, Fields& f, const KindInfo& kind) {
  AfterEntry next = AfterEntry::kRevise;
  app.con.TrapsOn();
  switch (Ask(app, "Save This Entry?      Yes    No    Exit      ", kSaveAnswers)) {
    case Answer::kYes: {
      if (const Saved saved = SaveRecord(app, f, kind); saved != Saved::kBoth) {
        // The entry stays in the form: the revise question comes next.
        app.err.Tell(saved == Saved::kNeither ? "Given Up: Entry Not Saved/Press [Esc]       "
                                              : "Given Up: Saved In Master Only/Press [Esc]  ");
        // Leaves the switch before the print question, so a label missing from either file is not
        // printed from here.
        break;
      }
      if (PrintNowPrompt(app)) {
        try {
          PrintLabel(app, f, kind);
        } catch (const GivenUp&) {
          // PrintLabel blanks these counts only when it runs to its end; a give-up skips that, so
          // it is done here.
          BlankCount(app.scr, status::kColQty, 3, {0, 3});
          BlankCount(app.scr, status::kColPrn, 3, {0, 3});
          app.err.Tell("Given Up: Copies Not Printed/Press [Esc]    ");
        }
      }
      break;
    }
    case Answer::kNo:
      ClearPromptLine(app.scr);
      // The revise question still follows, and a Yes there edits an entry that is now empty.
      ClearEntryFields(f);
      break;
    default:
      ClearWorkArea(app.scr);
      app.con.TrapsOff();
      return AfterEntry::kLeave;
  }

  // Needed again because PrintLabel returns with the traps off.
  app.con.TrapsOn();
  switch (Ask(app, "Revise This Entry?    Yes    No    Exit      ", kReviseAnswers)) {
    case Answer::kYes:
      ClearPromptLine(app.scr);
      DrawLabelWindow(app.scr);
      break;
    case Answer::kNo:
      next = AfterEntry::kNewEntry;
      ClearPromptLine(app.scr);
      DrawLabelWindow(app.scr);
      ClearEntryFields(f);
      break;
    default:
      next = AfterEntry::kLeave;
      ClearWorkArea(app.scr);
      break;
  }
  app.con.TrapsOff();
  return next;
}

}  // namespace tagger
