// SPDX-License-Identifier: MIT
// The label sheet templates: every grid fits its page and its pitches, no name
// stands for two templates, and a template is found by any of its names.
#include "printer/sheet_templates.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tagger::testing {
namespace {

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(SheetTemplates, EveryGridFitsItsPageWithLabelsApart) {
  for (const SheetTemplate& t : SheetTemplates()) {
    SCOPED_TRACE(std::string(t.name));
    EXPECT_GT(t.columns, 0);
    EXPECT_GT(t.rows, 0);
    EXPECT_GT(t.left_margin, 0);
    EXPECT_GT(t.top_margin, 0);
    // Labels side by side or one above the other do not overlap.
    EXPECT_GE(t.column_pitch + 1e-6, t.label_width);
    EXPECT_GE(t.row_pitch + 1e-6, t.label_height);
    // The last column and the last row end on the page, leaving a margin.
    double right = t.left_margin + (t.columns - 1) * t.column_pitch + t.label_width;
    double bottom = t.top_margin + (t.rows - 1) * t.row_pitch + t.label_height;
    EXPECT_LT(right, t.page_width);
    EXPECT_LT(bottom, t.page_height);
    // The makers centre these grids on the page, to a tenth of a millimetre.
    EXPECT_NEAR(t.page_width - right, t.left_margin, 0.3);
    EXPECT_NEAR(t.page_height - bottom, t.top_margin, 0.3);
  }
}

TEST(SheetTemplates, NoNameStandsForTwoTemplates) {
  std::map<std::string, std::string> owner;
  auto claim = [&](std::string_view word, std::string_view name) {
    auto [it, fresh] = owner.emplace(Lowered(word), name);
    EXPECT_TRUE(fresh) << word << " names both " << it->second << " and " << name;
  };
  for (const SheetTemplate& t : SheetTemplates()) {
    ASSERT_TRUE(t.name.starts_with("avery-")) << t.name;
    claim(t.name.substr(6), t.name);
    std::string_view rest = t.equivalents;
    while (!rest.empty()) {
      std::size_t end = rest.find(", ");
      claim(rest.substr(0, end), t.name);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    }
  }
}

TEST(SheetTemplates, FoundByNameNumberOrEquivalentInAnyCase) {
  struct Case {
    const char* asked;
    const char* found;  // null: none
  } cases[] = {
      {"avery-5160", "avery-5160"},
      {"5160", "avery-5160"},
      {"AVERY-5160", "avery-5160"},
      {"8160", "avery-5160"},        // an equivalent
      {"avery-8160", "avery-5160"},  // an equivalent with the maker
      {"48160", "avery-5160"},       // the last equivalent of its row
      {"5260", "avery-5160"},        // the first
      {"l7163", "avery-l7163"},
      {"J8160", "avery-l7160"},
      {"avery-j8165", "avery-l7165"},
      {"5164", "avery-5164"},
      {"516", nullptr},  // a part of a number
      {"51600", nullptr},
      {"avery-", nullptr},
      {"", nullptr},
      {"avery-avery-5160", nullptr},
      {"5160 ", nullptr},
      {"avery 5160", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const SheetTemplate* t = FindSheetTemplate(c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(t, nullptr);
    } else {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->name, c.found);
    }
  }
}

// The manual page's table of templates says what this table says.
TEST(SheetTemplates, TheManualPageListsEachWithItsEquivalents) {
  std::ifstream in(TAGGER_DOC_DIR "/tagger-proof.1");
  const std::string page{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(page.empty());
  for (const SheetTemplate& t : SheetTemplates()) {
    SCOPED_TRACE(std::string(t.name));
    const std::string row = "\n" + std::string("avery\\-") + std::string(t.name.substr(6)) + "|";
    const std::size_t at = page.find(row);
    ASSERT_NE(at, std::string::npos);
    const std::string equivalents = "T{\n" + std::string(t.equivalents) + "\nT}\n";
    EXPECT_EQ(page.find(equivalents, at), page.find("T{\n", at));
  }
}

}  // namespace
}  // namespace tagger::testing
