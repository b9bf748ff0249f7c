// SPDX-License-Identifier: MIT
// The one UTF-8 decoder as both the screen's code page 437 and the list
// commands use it, and a list's characters: decoded, shown in messages, and
// brought to record bytes.
#include "lists/characters.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"
#include "terminal/cp437.hpp"

namespace tagger {
namespace {

TEST(Utf8Decoder, StrictTable) {
  struct Case {
    const char* why;
    std::string bytes;
    std::vector<long> want;  // one a decode, -1 for a refused byte
  };
  const Case cases[] = {
      {"ASCII", "Az", {'A', 'z'}},
      {"two, three and four bytes", "é€😀", {0xE9, 0x20AC, 0x1F600}},
      {"the least of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", {0x80, 0x800, 0x10000}},
      {"overlong slash, two bytes", "\xC0\xAF", {-1, -1}},
      {"overlong, three bytes", "\xE0\x80\xAF", {-1, -1, -1}},
      {"overlong, four bytes", "\xF0\x80\x80\xAF", {-1, -1, -1, -1}},
      {"a surrogate", "\xED\xA0\x80", {-1, -1, -1}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}},
      {"a lead byte cut short by the end", "a\xE2\x82", {'a', -1, -1}},
      {"a lead byte cut short by ASCII", "\xE2x", {-1, 'x'}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {-1, 'a'}},
  };
  for (const Case& c : cases) {
    std::vector<long> got;
    for (std::size_t i = 0; i < c.bytes.size();) got.push_back(DecodeUtf8(c.bytes, i));
    EXPECT_EQ(got, c.want) << c.why;
    EXPECT_EQ(IsUtf8(c.bytes), std::count(c.want.begin(), c.want.end(), -1) == 0) << c.why;
  }
  // The screen's conversion refuses what the lists refuse: one '?' a byte.
  EXPECT_EQ(Cp437("A\xC0\xAF\xED\xA0\x80"
                  "é"),
            "A?????\x82");
}

TEST(ListCharacters, DecodedFromEachEncoding) {
  std::string out;
  ToUtf8("Caf\xE9 \x80\x92\x81", Encoding::kCp1252, out);
  EXPECT_EQ(out, "Café €’\xC2\x81");  // 0x81 is undefined: a C1 control, refused later
  ToUtf8("Caf\xE9 \x80", Encoding::kLatin1, out);
  EXPECT_EQ(out, "Café \xC2\x80");
  ToUtf8("Café", Encoding::kUtf8, out);
  EXPECT_EQ(out, "Café");
}

TEST(ListCharacters, ShownWithoutWhatWouldNotShow) {
  EXPECT_EQ(Shown("Zip\xE2\x80\x8B"), "Zip<U+200B>");
  EXPECT_EQ(Shown("\x1B[2J\t\x7F"), "<U+001B>[2J<U+0009><U+007F>");
  EXPECT_EQ(Shown("a\xE2\x80\xAE"
                  "b\xCC\x81"),
            "a<U+202E>b<U+0301>");
  EXPECT_EQ(Shown("M\xFCller"), "M<0xFC>ller");
  EXPECT_EQ(Shown("Müller £"), "Müller £");
}

TEST(ListCharacters, RecordBytes) {
  struct Case {
    std::string text;
    std::string bytes;   // without --strict
    long replaced;       // how many were replaced
    std::string strict;  // the fault with --strict, "" for none
  };
  const Case cases[] = {
      {"Grüß £5 ½",
       "Gr\x81\xe1 \x9c"
       "5 \xab",
       0, ""},
      {"O’Brien ‘x’ “y”", "O'Brien 'x' 'y'", 5,
       "U+2019 '’' is not in code page 437 (without --strict: ''')"},
      {"1–2—3−4‐5", "1-2-3-4-5", 4, "U+2013 '–' is not in code page 437 (without --strict: '-')"},
      {"a\xC2\xA0"
       "b\xE2\x80\xAF"
       "c",
       "a b c", 2, "U+00A0 is not in code page 437 (without --strict: ' ')"},
      {"Wait…", "Wait...", 1, "U+2026 '…' is not in code page 437 (without --strict: '...')"},
      {"Zip\xE2\x80\x8B\xEF\xBB\xBF", "Zip", 2,
       "U+200B is not in code page 437 (without --strict: left out)"},
      {"Cafe\xCC\x81 A\xCC\x88", "Caf\x82 \x8e", 2,
       "'e' and U+0301 is not in code page 437 (without --strict: 'é')"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<std::string> faults;
    Replacements replaced;
    ToRecordBytes(c.text, out, faults, "F", false, replaced);
    EXPECT_EQ(out, c.bytes) << c.text;
    EXPECT_TRUE(faults.empty()) << c.text;
    EXPECT_EQ(replaced.count, c.replaced) << c.text;
    Replacements none;
    ToRecordBytes(c.text, out, faults, "F", true, none);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(faults, c.strict.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"column 'F': " + c.strict})
        << c.text;
  }
  // Refused whatever the option: named by code point, an invisible one not shown.
  const std::pair<std::string, std::string> refused[] = {
      {"5 €", "U+20AC '€' is not in code page 437"},
      {"a\xE2\x80\x8E"
       "b",
       "U+200E is not in code page 437"},
      {"e\xCC\x81\xCC\x81", "U+0301 is not in code page 437"},  // a second accent
      {"x\xC2\x85", "a control character (U+0085)"},
  };
  for (const auto& [text, fault] : refused) {
    std::string out;
    std::vector<std::string> faults;
    Replacements replaced;
    ToRecordBytes(text, out, faults, "F", false, replaced);
    EXPECT_EQ(faults, std::vector<std::string>{"column 'F': " + fault}) << text;
  }
}

}  // namespace
}  // namespace tagger
