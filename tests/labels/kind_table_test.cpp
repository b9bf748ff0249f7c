// SPDX-License-Identifier: MIT
// What a row of the kind table can get wrong: its entries must be reachable in
// every menu that lists the kinds, its hot letter must be its own there, its
// form must hold its required fields, and its layouts must keep to the
// label's lines and show no control bytes on the screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/label_layouts.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// Each menu that lists the kinds: the keys that open it, its kinds' first row
// and text column, each kind's text there, and its own entries' hot letters,
// rows and texts.
struct KindMenuCase {
  const char* name;
  std::vector<Key> open;
  int first_row, col;
  std::string_view KindInfo::*text;
  std::vector<std::pair<char, std::string>> own;  // hot letter, text; two rows apart
};

const KindMenuCase kMenus[] = {
    {"PrintFile",
     {'p', key::kEnter},
     4,
     31,
     &KindInfo::file_entry,
     {{'t', " Today's Session        ► "}, {'e', " Escape                   "}}},
    {"TodaysSession",
     {'p', key::kEnter, 't', key::kEnter},
     4,
     64,
     &KindInfo::list_entry,
     {{'r', " Review   ► "}, {'e', " Escape     "}}},
    {"Review",
     {'p', key::kEnter, 't', key::kEnter, 'r', key::kEnter},
     6,
     30,
     &KindInfo::list_entry,
     {{'e', " Escape     "}}},
};

TEST(KindTable, EveryKindIsReachedByItsHotLetterInEveryMenu) {
  for (const KindMenuCase& m : kMenus) {
    SCOPED_TRACE(m.name);
    Scenario s;
    s.StartUp();
    for (Key k : m.open) s.Keys({k});
    int row = m.first_row;
    auto expect_bar = [&s, col = m.col](int r, std::string text, std::string what) {
      s.Then([&s, col, r, text, what] {
        int cells = 0;  // UTF-8 lead bytes
        for (char c : text) cells += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        EXPECT_EQ(s.Text(r, col, cells), text) << what;
        EXPECT_EQ(s.ColorAt(r, col), "7/0") << what;
      });
    };
    for (const KindInfo* k : kMenuKinds) {
      s.Keys({static_cast<Key>(k->hot[0] | 0x20)});  // typed in lower case
      expect_bar(row++, std::string(k->*m.text), std::string(k->name));
    }
    for (const auto& [letter, text] : m.own) {
      ++row;  // the separator
      s.Keys({static_cast<Key>(letter)});
      expect_bar(row++, text, text);
    }
    s.Run();
  }
}

TEST(KindTable, RowsAreWhole) {
  std::set<std::string_view> states, letters, masters;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    const KindInfo& k = kKinds[i];
    SCOPED_TRACE(k.name);
    // Every kind of the enumeration has its row (--help lists them by it).
    EXPECT_EQ(Info(static_cast<Kind>(i)).kind, static_cast<Kind>(i));
    // The kind menus know each entry by its kind's name.
    EXPECT_TRUE(states.insert(k.name).second) << k.name;
    EXPECT_TRUE(letters.insert(k.hot).second) << k.hot;
    // The menus' own entries keep their letters.
    for (std::string_view own : {"T", "E", "R"}) EXPECT_NE(k.hot, own);
    // The hot letter is written over its place in each text.
    EXPECT_EQ(k.file_entry.size(), 26u);
    EXPECT_EQ(k.list_entry.size(), 12u);
    for (std::string_view text : {k.file_entry, k.list_entry})
      EXPECT_EQ(text.substr(1, 1), k.hot) << text;
    if (!k.choice_entry.empty()) {
      EXPECT_EQ(k.choice_entry.size(), 22u);
      EXPECT_EQ(k.choice_entry.substr(1, 1), k.hot);
    }
    // The record files: 8.3 upper case, the session file the master's name.
    EXPECT_TRUE(masters.insert(k.master).second);
    EXPECT_TRUE(k.master.ends_with(".DB") && k.master.size() <= 11) << k.master;
    EXPECT_EQ(std::string(k.session), std::string(k.master.substr(0, k.master.size() - 2)) + "TMP");
    EXPECT_EQ(KindOfFile(k.master), &k);
    EXPECT_EQ(KindOfFile(k.session), &k);
    // The form: one field a record field, in the work area; the required
    // fields among them.
    EXPECT_EQ(k.field_count, static_cast<int>(k.form.size()));
    EXPECT_LE(k.form.size(), Fields{}.size());
    for (const FormField& f : k.form) {
      EXPECT_GE(f.row, 4);
      EXPECT_LE(f.row, 14);
      EXPECT_LE(k.field_col + f.width - 1, 80) << f.caption;
    }
    for (int r : k.required) {
      EXPECT_GE(r, 0);
      EXPECT_LT(r, k.field_count);
    }
    EXPECT_EQ(k.required.empty(), k.missing.empty());
  }
}

TEST(KindTable, LayoutsKeepTheirLinesAndPreviewsShowNoControlBytes) {
  for (const KindInfo& k : kKinds) {
    SCOPED_TRACE(k.name);
    // Every field empty, then every field as long as its form allows.
    Fields empty, full;
    for (std::size_t i = 0; i < k.form.size(); ++i)
      full[i] = std::string(static_cast<std::size_t>(k.form[i].width), 'W');
    for (const Fields& f : {empty, full}) {
      Lines body;
      {
        LineBuilder b(body);
        k.body(f, b);
      }
      EXPECT_LE(body.size(), 6u);
      for (const LabelSizeInfo& size : kLabelSizes) {
        for (bool diskette : {false, true}) {
          const PrintedLabel label = PrintedLines(k, f, size.size, diskette);
          const bool wide =
              k.wide_layout && (diskette || size.size == LabelSize::kTwoAndThreeQuarterInch);
          EXPECT_EQ(static_cast<int>(label.lines.size()), wide ? 18 : size.pitch_lines)
              << size.name << (diskette ? " diskette" : "");
        }
      }
      for (const PreviewText& t : PreviewRows(k, f)) {
        EXPECT_GE(t.row, 17);
        EXPECT_LE(t.row, 21);
        for (char c : t.bytes) {
          const auto b = static_cast<unsigned char>(c);
          EXPECT_TRUE(b >= 32 && b != 127) << "row " << t.row << " byte " << int{b};
        }
      }
    }
  }
}

}  // namespace
}  // namespace tagger::testing
