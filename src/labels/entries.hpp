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

// A main-menu item that starts a label form: one a route of the kind table.
struct LabelEntry {
  std::string_view route;       // the item's text and state string
  std::string_view file_field;  // the File field text while the form runs
  const ChoiceBox* choice;      // nullptr: the form of `kind` at once
  const KindInfo* kind;         // the route's first kind
};

// clang-format off
inline constexpr ChoiceBox kDiskChoice{
    {{{"ThreeInch", 6, " 3 1/2 Inch Diskette  ", 42, "   1/2 Inch Diskette  ", 42, "3", 43, "FiveInch", "FiveInch"},
      {"FiveInch", 7, " 5 1/4 Inch Diskette  ", 42, "   1/4 Inch Diskette  ", 42, "5", 43, "ThreeInch", "ThreeInch"}}},
    {{{&Info(Kind::kSoftware), "(3)", true}, {&Info(Kind::kSoftware), "(5)", false}}}};
// clang-format on

namespace entries_detail {
// Whether row `i` is the first of the table with its route (a row without a
// route has no item of its own).
constexpr bool FirstOfRoute(std::size_t i) {
  if (kKinds[i].route.empty()) return false;
  for (std::size_t j = 0; j < i; ++j)
    if (kKinds[j].route == kKinds[i].route) return false;
  return true;
}
inline constexpr std::size_t kRouteCount = [] {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kKinds.size(); ++i) n += FirstOfRoute(i) ? 1 : 0;
  return n;
}();
// The first row of each route, in the order of the table.
inline constexpr std::array<const KindInfo*, kRouteCount> kRouteFirsts = [] {
  std::array<const KindInfo*, kRouteCount> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (FirstOfRoute(i)) out[n++] = &kKinds[i];
  return out;
}();
// The second kind of `k`'s route; nullptr for none. A box holds two kinds.
constexpr const KindInfo* Partner(const KindInfo& k) {
  const KindInfo* partner = nullptr;
  int count = 0;
  for (const KindInfo& other : kKinds) {
    if (other.route != k.route) continue;
    if (++count == 2) partner = &other;
  }
  if (count > 2) throw "a main-menu item opens a box of at most two kinds";
  return partner;
}
// The box of each route two kinds share; an empty box for the others.
inline constexpr std::array<ChoiceBox, kRouteCount> kKindChoices = [] {
  std::array<ChoiceBox, kRouteCount> out{};
  for (std::size_t i = 0; i < kRouteCount; ++i)
    if (const KindInfo* b = Partner(*kRouteFirsts[i])) out[i] = KindChoice(*kRouteFirsts[i], *b);
  return out;
}();
}  // namespace entries_detail

// The label items of the main menu, in the order of the kind table. A route
// two kinds share opens the box of the two and names itself in the File field;
// a kind with a wide layout asks the diskette first (a 3 1/2 inch one prints
// wide); any other opens its form at once under its name.
inline constexpr std::array<LabelEntry, entries_detail::kRouteCount> kLabelEntries = [] {
  using entries_detail::kKindChoices, entries_detail::kRouteCount, entries_detail::kRouteFirsts;
  std::array<LabelEntry, kRouteCount> out{};
  for (std::size_t i = 0; i < kRouteCount; ++i) {
    const KindInfo& k = *kRouteFirsts[i];
    if (entries_detail::Partner(k))
      out[i] = {k.route, k.route, &kKindChoices[i], &k};
    else
      out[i] = {k.route, k.name, k.wide_layout ? &kDiskChoice : nullptr, &k};
  }
  return out;
}();

// Runs the entry's box, if any, then its form over and over (edit, preview, the
// questions) until the user leaves. Esc in the box leaves at once.
void RunLabelEntry(App& app, const LabelEntry& entry);

}  // namespace tagger
