// SPDX-License-Identifier: MIT
// How a user reaches a kind's form from the main menu, found by walking the
// menu: which form is on the screen, and the keys that bring up a given one.
#pragma once

#include <vector>

#include "core/kinds.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {

// The kind whose form is on the screen: every caption of its form at its row.
inline const KindInfo* FormShown(const Scenario& s) {
  for (const KindInfo& kind : kKinds) {
    bool all = true;
    for (const FormField& f : kind.form) {
      // The caption's words, before its arrow.
      const std::string caption(f.caption.substr(0, f.caption.find("►")));
      all = all && s.Text(f.row, 31, static_cast<int>(caption.size())) == caption;
    }
    if (all) return &kind;
  }
  return nullptr;
}

// The main menu's items, and the entries tried in a box an item opens.
inline constexpr int kMainMenuItems = 7, kBoxEntriesTried = 3;

// The keys from the main menu that open the form of `kind`: Down to an item
// and Enter, then, where a box of choices comes up, Down to an entry and
// Enter. Empty when no item leads to it.
inline std::vector<Key> KeysToForm(const KindInfo& kind) {
  for (int item = 0; item < kMainMenuItems; ++item) {
    for (int entry = -1; entry < kBoxEntriesTried; ++entry) {
      std::vector<Key> keys(static_cast<std::size_t>(item), key::kDown);
      keys.push_back(key::kEnter);
      if (entry >= 0) {
        keys.insert(keys.end(), static_cast<std::size_t>(entry), key::kDown);
        keys.push_back(key::kEnter);
      }
      Scenario s;
      s.StartUp();
      for (Key k : keys) s.Keys({k});
      bool shown = false;
      s.Then([&] { shown = FormShown(s) == &kind; });
      s.Run();
      if (shown) return keys;
    }
  }
  return {};
}

}  // namespace tagger::testing
