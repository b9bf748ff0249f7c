// SPDX-License-Identifier: MIT
// The help texts' word helpers: lists joined as a sentence and texts broken
// into lines at a width, at the edges where a line just fits or just does not.
#include "base/words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagger {
namespace {

TEST(Words, ListedJoinsAsASentence) {
  const struct {
    std::vector<std::string> words;
    std::string want;
  } kCases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a or b"},
      {{"a", "b", "c"}, "a, b or c"},
      {{"personal", "business", "freestyle"}, "personal, business or freestyle"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Listed(c.words, "or"), c.want) << c.want;
}

TEST(Words, WrappedBreaksBeforeTheWordThatWouldPassTheWidth) {
  const struct {
    const char* name;
    std::string text;
    std::size_t width, used;
    std::string indent, want;
  } kCases[] = {
      {"Fits", "aa bb cc", 8, 0, "", "aa bb cc"},
      {"OneOver", "aa bb cc", 7, 0, "", "aa bb\ncc"},
      {"ExactlyTheWidth", "aaa bbb", 7, 0, "", "aaa bbb"},
      {"AfterWhatIsWritten", "aa bb", 6, 2, "", "aa\nbb"},
      {"IndentOnLaterLines", "aa bb cc", 6, 0, "  ", "aa bb\n  cc"},
      {"IndentCounts", "aa bb cc dd", 7, 0, "    ", "aa bb\n    cc\n    dd"},
      {"ALongWordStandsAlone", "aaaaaaaaaa b", 4, 0, "", "aaaaaaaaaa\nb"},
      {"Empty", "", 10, 0, "", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Wrapped(c.text, c.width, c.used, c.indent), c.want) << c.name;
}

}  // namespace
}  // namespace tagger
