// SPDX-License-Identifier: MIT
// The place a line cut short still takes on the stock: its mode pairs (ESC and
// the byte after it) and a line end, nothing else of its text.
#include "printer/label_stock.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tagger {
namespace {

TEST(LabelStock, APlaceKeepsOnlyTheModePairsOfTheRest) {
  const struct {
    const char* what;
    std::string rest;
    bool after_esc;
    std::string want;
  } cases[] = {
      {"text only", "Nowhere Widgets\r\n", false, "\r\n"},
      {"a double-width pair", "\x1b\x0eSpace Trek\r\n", false, "\x1b\x0e\r\n"},
      {"two pairs", "\x1b\x0e\x1b\x0f  Program\r\n", false, "\x1b\x0e\x1b\x0f\r\n"},
      {"an ESC the line end follows is no pair", "Widgets\x1b\r\n", false, "\r\n"},
      {"the byte after an ESC that went out", "\x0eSpace Trek\r\n", true, "\x0e\r\n"},
      {"after an ESC that went out, the line end is no mode", "\r\n", true, "\r\n"},
      {"all but the line feed went out", "\n", false, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "owed";
    AppendPlace(out, c.rest, c.after_esc);
    EXPECT_EQ(out, "owed" + c.want);
  }
}

}  // namespace
}  // namespace tagger
