// SPDX-License-Identifier: MIT
// Lookups over the kind table: the kinds' descriptions and list-command words,
// and the kind a record file belongs to.
#include "core/kinds.hpp"

#include <algorithm>

namespace tagger {

std::vector<std::string> KindDescriptions() {
  std::vector<std::string> out;
  for (const KindInfo& k : kKinds)
    if (std::find(out.begin(), out.end(), k.described) == out.end()) out.emplace_back(k.described);
  return out;
}

std::string KindWord(const KindInfo& kind) {
  std::string word(kind.name);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word;
}

std::vector<std::string> KindWords() {
  std::vector<std::string> out;
  out.reserve(kKinds.size());
  for (const KindInfo& k : kKinds) out.push_back(KindWord(k));
  return out;
}

const KindInfo* KindOfFile(std::string_view file_name) {
  for (const KindInfo& k : kKinds)
    if (file_name == k.master || file_name == k.session) return &k;
  return nullptr;
}

}  // namespace tagger
