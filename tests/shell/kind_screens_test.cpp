// SPDX-License-Identifier: MIT
// Each kind's screens against golden files made by the program itself: its
// form as it opens, the form filled from the kind's fixture with its preview,
// and the Print File, Today's Session and Review menus with the bar on it.
// Files in tests/golden/KIND/; a new kind's are written, for review, by
//   TAGGER_WRITE_GOLDEN=1 build/tests/tagger_tests --gtest_filter='KindScreens.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kinds.hpp"
#include "support/kind_routes.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = TAGGER_GOLDEN_DIR;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The kind's word in lower case: its folder's name.
std::string Folder(const KindInfo& kind) {
  std::string w(kind.name);
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return w;
}

// The fixture: a field's text a line, in record order.
std::vector<std::string> Fixture(const KindInfo& kind) {
  std::vector<std::string> fields;
  std::istringstream in(Read(kGolden / Folder(kind) / "fixture.txt"));
  for (std::string line; std::getline(in, line);) fields.push_back(line);
  return fields;
}

// The 25 rows, their trailing blanks left out, then the colours of the same
// rows, a letter a colour pair (named below them in the order they come).
std::string ScreenText(const Scenario& s) {
  std::string out, colors;
  std::vector<std::string> pairs;
  for (int row = 1; row <= 25; ++row) {
    std::string r = s.Row(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    out += r + "\n";
    for (int col = 1; col <= 80; ++col) {
      const std::string pair = s.ColorAt(row, col);
      auto it = std::find(pairs.begin(), pairs.end(), pair);
      if (it == pairs.end()) it = pairs.insert(pairs.end(), pair);
      colors += static_cast<char>('a' + (it - pairs.begin()));
    }
    colors += "\n";
  }
  out += colors;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    out += std::string(1, static_cast<char>('a' + i)) + " " + pairs[i] + "\n";
  return out;
}

struct Shot {
  const char* name;
  // The keys after start-up, for a kind.
  std::vector<Key> (*keys)(const KindInfo& kind);
};

std::vector<Key> OpenForm(const KindInfo& kind) { return KeysToForm(kind); }
std::vector<Key> FilledForm(const KindInfo& kind) {
  std::vector<Key> keys = KeysToForm(kind);
  for (const std::string& field : Fixture(kind)) {
    for (char c : field) keys.push_back(static_cast<Key>(static_cast<unsigned char>(c)));
    keys.push_back(key::kEnter);
  }
  return keys;
}
// A kind menu opened by these keys, the bar moved by the kind's hot letter.
template <Key... kOpen>
std::vector<Key> InMenu(const KindInfo& kind) {
  return {kOpen..., static_cast<Key>(kind.hot[0] | 0x20)};
}

const Shot kShots[] = {
    {"form", OpenForm},
    {"filled", FilledForm},
    {"print_file", InMenu<'p', key::kEnter>},
    {"session", InMenu<'p', key::kEnter, 't', key::kEnter>},
    {"review", InMenu<'p', key::kEnter, 't', key::kEnter, 'r', key::kEnter>},
};

TEST(KindScreens, EveryKindsScreensAreItsGoldenFiles) {
  const bool write = std::getenv("TAGGER_WRITE_GOLDEN") != nullptr;
  for (const KindInfo& kind : kKinds) {
    ASSERT_TRUE(fs::exists(kGolden / Folder(kind) / "fixture.txt"))
        << kind.name << ": no fixture in " << (kGolden / Folder(kind)).string();
    ASSERT_FALSE(KeysToForm(kind).empty()) << kind.name << ": no route from the main menu";
    for (const Shot& shot : kShots) {
      SCOPED_TRACE(std::string(kind.name) + " " + shot.name);
      Scenario s;
      s.StartUp();
      for (Key k : shot.keys(kind)) s.Keys({k});
      std::string shown;
      s.Then([&] { shown = ScreenText(s); });
      s.Run();
      const fs::path file = kGolden / Folder(kind) / (std::string(shot.name) + ".txt");
      if (write) {
        std::ofstream(file, std::ios::binary) << shown;
        continue;
      }
      ASSERT_TRUE(fs::exists(file)) << file.string() << " is missing: write it with "
                                    << "TAGGER_WRITE_GOLDEN=1 and review it";
      EXPECT_EQ(shown, Read(file));
    }
  }
}

}  // namespace
}  // namespace tagger::testing
