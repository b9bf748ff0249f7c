// SPDX-License-Identifier: MIT
// The label forms the main menu starts: each runs one kind's form from the kind
// table, some after a small box that chooses the kind or the diskette.
#pragma once

#include <array>
#include <string_view>

#include "core/app.hpp"
#include "core/kinds.hpp"
#include "displays/choice_bar.hpp"

namespace tagger {

// One answer of the box before a form.
struct FormChoice {
  const KindInfo* kind;
  std::string_view mark;  // in the File field beside the item's text; "": the kind's
  bool diskette;          // a 3 1/2 inch diskette label: always printed wide
};

// The box before a form: two entries at rows 6 and 7, column 41; the box rows
// between its borders are the bar texts.
struct ChoiceBox {
  std::array<Choice, 2> bar;
  std::array<FormChoice, 2> answers;  // in the order of `bar`
};

// The box of two kinds, from their rows: the entry's state string is the kind's
// name, its text the row's `choice_entry`.
constexpr ChoiceBox KindChoice(const KindInfo& a, const KindInfo& b) {
  auto entry = [](const KindInfo& k, int row, const KindInfo& other) {
    // The plain text is the bar text: the hot letter is written over its place.
    return Choice{k.name, row, k.choice_entry, 42,        k.choice_entry, 42,
                  k.hot,  43,  other.name,     other.name};
  };
  return {{entry(a, 6, b), entry(b, 7, a)}, {{{&a, "", false}, {&b, "", false}}}};
}

// A main-menu item that starts a label form.
struct LabelEntry {
  std::string_view file_field;  // the File field text while the form runs
  const ChoiceBox* choice;      // nullptr: the form of `kind` at once
  const KindInfo* kind;
};

// clang-format off
inline constexpr ChoiceBox kAddressChoice = KindChoice(Info(Kind::kPersonal), Info(Kind::kBusiness));
inline constexpr ChoiceBox kDiskChoice{
    {{{"ThreeInch", 6, " 3 1/2 Inch Diskette  ", 42, "   1/2 Inch Diskette  ", 42, "3", 43, "FiveInch", "FiveInch"},
      {"FiveInch", 7, " 5 1/4 Inch Diskette  ", 42, "   1/4 Inch Diskette  ", 42, "5", 43, "ThreeInch", "ThreeInch"}}},
    {{{&Info(Kind::kSoftware), "(3)", true}, {&Info(Kind::kSoftware), "(5)", false}}}};
// clang-format on

inline constexpr LabelEntry kAddressEntry{"Address", &kAddressChoice, &Info(Kind::kPersonal)};
inline constexpr LabelEntry kFreestyleEntry{"Freestyle", nullptr, &Info(Kind::kFreestyle)};
inline constexpr LabelEntry kSoftwareEntry{"Software", &kDiskChoice, &Info(Kind::kSoftware)};
inline constexpr LabelEntry kVideoEntry{"Video", nullptr, &Info(Kind::kVideo)};

// Runs the entry's box, if any, then its form over and over (edit, preview, the
// questions) until the user leaves. Esc in the box leaves at once.
void RunLabelEntry(App& app, const LabelEntry& entry);

}  // namespace tagger
