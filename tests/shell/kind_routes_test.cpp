// SPDX-License-Identifier: MIT
// Every kind of the kind table is one a user can reach: the main menu is walked
// as a user would, each item with Enter and, where a box of choices comes up,
// each of its entries, and the forms that open are told apart by their
// captions. A kind with a row but no route fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/kinds.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// The kind whose form is on the screen: every caption of its form at its row.
const KindInfo* FormShown(const Scenario& s) {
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

TEST(KindRoutes, EveryKindIsReachedFromTheMainMenu) {
  constexpr int kItems = 7, kTries = 3;  // the main menu's items; entries tried in a box
  std::set<std::string_view> reached;
  for (int item = 0; item < kItems; ++item) {
    for (int entry = -1; entry < kTries; ++entry) {
      Scenario s;
      s.StartUp();
      for (int i = 0; i < item; ++i) s.Keys({key::kDown});
      s.Keys({key::kEnter});
      if (entry >= 0) {
        for (int i = 0; i < entry; ++i) s.Keys({key::kDown});
        s.Keys({key::kEnter});
      }
      s.Then([&] {
        if (const KindInfo* k = FormShown(s)) reached.insert(k->name);
      });
      s.Run();
    }
  }
  for (const KindInfo& kind : kKinds) EXPECT_TRUE(reached.contains(kind.name)) << kind.name;
}

}  // namespace
}  // namespace tagger::testing
