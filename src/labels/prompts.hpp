// The Save / Print / Revise questions on the prompt line, and shared form helpers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "labels/record.hpp"
#include "core/app.hpp"

namespace tagger {

// Asks "Save This Entry?", stores and prints as answered, then "Revise This
// Entry?"; sets answer to "Y" (edit again), "N" (new entry) or "E" (leave).
void SaveEntryPrompt(App& app, Fields& f, std::string_view kind, std::string& answer);
// Asks "Print Label Now?"; answer "Y" or "N".
void PrintNowPrompt(App& app, std::string& answer);
void ClearEntryFields(Fields& f, std::string_view kind, std::string& answer);

// What every form does around the questions: with the traps off, edit the
// fields (again while `edit` finds a required one empty), show the preview, ask
// the questions, then edit the same entry again ("Y"), start a fresh one ("N":
// the lower work area cleared and the form drawn again) or leave ("E", the
// traps on again).
struct EntryLoop {
  std::string_view kind;
  std::function<void()> draw_form;
  std::function<bool(Fields&)> edit;  // false: something required is missing
  std::function<void(const Fields&)> preview;
};
void RunEntryLoop(App& app, const EntryLoop& loop);

// Blanks the form panel (rows 4-10, columns 30-75) in 3 on 3.
void FillFormPanel(Screen& s);

}  // namespace tagger
