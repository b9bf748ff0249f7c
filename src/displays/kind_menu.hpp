// SPDX-License-Identifier: MIT
// The menus that list the label kinds (Print File, Today's Session, Review):
// their entries and box rows made from the kind table, so a kind's row there
// is where its entries come from.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kinds.hpp"
#include "displays/choice_bar.hpp"

namespace tagger {

// The entries of a vertical menu: a kind a row from `first_row` in the order
// of kMenuKinds (known by the kind's name, its text the row's `text` column,
// the hot letter the text's second character), then the menu's own
// entries, each two rows below the one before with a separator between. Up and
// Down wrap through the menu in that order.
template <std::size_t N>
constexpr std::array<Choice, kKinds.size() + N> KindMenu(int first_row, int text_col,
                                                         std::string_view KindInfo::*text,
                                                         const std::array<Choice, N>& own) {
  constexpr std::size_t kAll = kKinds.size() + N;
  std::array<Choice, kAll> out{};
  int row = first_row;
  for (std::size_t i = 0; i < kKinds.size(); ++i, ++row) {
    const KindInfo& k = *kMenuKinds[i];
    // The plain text is the bar text: the hot letter is written over its place.
    out[i] = {k.name, row, k.*text, text_col, k.*text, text_col, k.hot, text_col + 1, {}, {}, &k};
  }
  for (std::size_t i = 0; i < N; ++i) {
    row += 1;
    out[kKinds.size() + i] = own[i];
    out[kKinds.size() + i].row = row++;
  }
  for (std::size_t i = 0; i < kAll; ++i) {
    out[i].prev = out[(i + kAll - 1) % kAll].state;
    out[i].next = out[(i + 1) % kAll].state;
  }
  return out;
}

// The rows of the box of a menu made by KindMenu, from its top border to its
// bottom border: a row for each kind's `text`, then a separator and a row for
// each of the menu's own entries (their bar texts as wide as the kinds').
inline std::vector<std::string> KindBoxRows(std::string_view KindInfo::*text,
                                            std::span<const Choice> entries) {
  const int width = static_cast<int>((kMenuKinds[0]->*text).size());
  std::vector<std::string> rows{TopBorder(width + 2)};
  for (const KindInfo* k : kMenuKinds) rows.push_back("│" + std::string(k->*text) + "│");
  const std::string separator = "│ " + Repeat("─", width - 2) + " │";
  for (const Choice& own : entries.subspan(kKinds.size())) {
    rows.push_back(separator);
    rows.push_back("│" + std::string(own.bar) + "│");
  }
  rows.push_back(BottomBorder(width + 2));
  return rows;
}

// A box of such rows at `top`, `left` in the menus' grey.
inline void DrawKindBox(Screen& s, int top, int left, const std::vector<std::string>& rows) {
  DrawBox(s, {top, left, {0, 7}, {rows.begin(), rows.end()}});
}

}  // namespace tagger
