// SPDX-License-Identifier: MIT
// Every kind of the kind table is named in every list of kinds the programs
// print: the help texts, the list commands' --kind refusals and the package
// description. A kind added to the table and left out of one fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kinds.hpp"
#include "lists/list_run.hpp"

namespace tagger::testing {
namespace {

// The text with every run of blanks and line breaks as one blank, so a list
// broken over lines, or set in a column, reads as one line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

// "a, b or c" of every item, in the order given.
std::string Sentence(const std::vector<std::string>& items, const std::string& last) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 < items.size() ? ", " : " " + last + " ") + items[i];
  return out;
}

struct ListCase {
  const char* name;
  std::string binary;
  std::vector<std::string> args;
  bool to_stdout;
  std::string want;  // the list, as the text reads on one line
};

TEST(KindWords, EveryKindInEveryListAProgramPrints) {
  std::vector<std::string> words, described, masters;
  for (const KindInfo& k : kKinds) {
    std::string w(k.name);
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    words.push_back(w);
    if (std::find(described.begin(), described.end(), k.described) == described.end())
      described.emplace_back(k.described);
    masters.emplace_back(k.master);
  }
  const std::string kind_words = Sentence(words, "or");
  std::vector<ListCase> cases = {
      {"ImportHelp", TAGGER_IMPORT, {"--help"}, true, "--kind KIND " + kind_words + " --session"},
      {"ImportUnknownKind",
       TAGGER_IMPORT,
       {"--kind", "boat", "a.csv"},
       false,
       "unknown kind 'boat': use " + kind_words + " (see"},
      {"ExportHelp", TAGGER_EXPORT, {"--help"}, true, "another name: " + kind_words + " --no-bom"},
      {"ExportUnknownKind",
       TAGGER_EXPORT,
       {"--kind", "boat", "A.DB"},
       false,
       "unknown kind 'boat': use " + kind_words + " (see"},
      {"TaggerHelp",
       TAGGER_BINARY,
       {"--help"},
       true,
       "labels (" +
           [&] {
             std::string s;
             for (const std::string& d : described) s += (s.empty() ? "" : ", ") + d;
             return s;
           }() +
           "), keeps"},
  };
#ifdef TAGGER_PROOF
  cases.push_back({"ProofHelp",
                   TAGGER_PROOF,
                   {"--help"},
                   true,
                   "prints it: " + Sentence(masters, "or") + " (or the session file"});
#endif
  const TempDir dir("tagger-kind-words");
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult r = RunCommand(c.binary, dir.path(), c.args);
    const std::string text = OneLine(c.to_stdout ? r.out : r.err);
    EXPECT_NE(text.find(c.want), std::string::npos) << text;
  }
  // tagger --help lists every kind's record files.
  const std::string help = RunCommand(TAGGER_BINARY, dir.path(), {"--help"}).out;
  for (const KindInfo& k : kKinds)
    EXPECT_NE(help.find("  " + std::string(k.master) + std::string(14 - k.master.size(), ' ') +
                        std::string(k.session) + "\n"),
              std::string::npos)
        << k.name;
  // The package description.
  std::ifstream config(TAGGER_CPACK_CONFIG);
  std::stringstream all;
  all << config.rdbuf();
  EXPECT_NE(OneLine(all.str()).find("It composes " + Sentence(described, "and") + " labels,"),
            std::string::npos);
}

}  // namespace
}  // namespace tagger::testing
