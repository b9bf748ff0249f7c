// SPDX-License-Identifier: MIT
// Words as the help texts write them: a list joined as a sentence ("a, b or c")
// and a text broken into lines of at most so many characters.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tagger {

// "a", "a or b", "a, b or c" (`last` the word before the final item).
inline std::string Listed(std::span<const std::string> words, std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 < words.size() ? ", " : " " + std::string(last) + " ";
    out += words[i];
  }
  return out;
}

// The blank-separated words of `text` in lines of at most `width` characters,
// a line breaking before the word that would pass it; the first line starts
// after `used` characters already written, every other with `indent`. No
// newline at the end.
inline std::string Wrapped(std::string_view text, std::size_t width, std::size_t used = 0,
                           std::string_view indent = {}) {
  std::string out;
  std::size_t line = used;
  bool first = true;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t word = end - at;
    if (!first && line + 1 + word > width) {
      out += '\n';
      out += indent;
      line = indent.size();
    } else if (!first) {
      out += ' ';
      ++line;
    }
    out.append(text, at, word);
    line += word;
    first = false;
    at = end + 1;
  }
  return out;
}

}  // namespace tagger
