// SPDX-License-Identifier: MIT
// Every kind of the kind table is one a user can reach: the main menu is walked
// as a user would, each item with Enter and, where a box of choices comes up,
// each of its entries, and the forms that open are told apart by their
// captions. A kind with a row but no route fails here.
#include <gtest/gtest.h>

#include "core/kinds.hpp"
#include "support/kind_routes.hpp"

namespace tagger::testing {
namespace {

TEST(KindRoutes, EveryKindIsReachedFromTheMainMenu) {
  for (const KindInfo& kind : kKinds) EXPECT_FALSE(KeysToForm(kind).empty()) << kind.name;
}

}  // namespace
}  // namespace tagger::testing
