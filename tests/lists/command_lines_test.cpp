// SPDX-License-Identifier: MIT
// tagger-import's and tagger-export's command lines as tables: what each line
// asks for, with its settings, or the usage error it is refused with.
#include "lists/command_lines.hpp"

#include <gtest/gtest.h>

namespace tagger {
namespace {

// Puts the program's name in front, where main's argv has it, so the tables list only what a user
// types after it. Only pointers are copied, so the strings must outlive the result; the literals
// used here do.
std::vector<const char*> Argv(const char* program, std::vector<const char*> args) {
  args.insert(args.begin(), program);
  return args;
}

// Brackets show where each argument begins and ends: an empty one appears as " []", and a blank
// inside one cannot be taken for a gap between two.
std::string Shown(const std::vector<const char*>& args) {
  std::string line;
  for (const char* a : args) line += std::string(" [") + a + "]";
  return line;
}

// Arguments are read from left to right and the first that settles the matter wins: "--help
// --merge" asks for help, "--merge --help" is an error. A long option may be cut short while only
// one fits, so "--ki" is taken and "--s" is not. The kind's name is not checked at this stage:
// "--session" passes as one.
TEST(ImportCommandLine, WhatEachLineAsks) {
  struct Case {
    std::vector<const char*> args;
    Asked asked;
    // The message alone, without the program's name or the hint at --help; empty unless the line
    // is refused.
    std::string wrong;
    std::string kind = "";
    std::vector<std::string> files = {};
  } cases[] = {
      {{"--kind", "business", "a.csv"}, Asked::kRun, "", "business", {"a.csv"}},
      {{"--kind=video", "a.csv", "-", "b.csv"}, Asked::kRun, "", "video", {"a.csv", "-", "b.csv"}},
      {{"a.csv", "--kind", "video"}, Asked::kRun, "", "video", {"a.csv"}},  // any order
      {{"--ki", "video", "--", "--strict"}, Asked::kRun, "", "video", {"--strict"}},
      {{"--kind", "--session"}, Asked::kRun, "", "--session"},  // a value is taken as it is
      {{""}, Asked::kRun, "", "", {""}},
      {{"--help", "--merge"}, Asked::kHelp, ""},
      {{"-h"}, Asked::kHelp, ""},
      {{"-V", "x"}, Asked::kVersion, ""},
      {{"--merge", "--help"}, Asked::kWrong, "unknown option '--merge'"},
      {{"-x"}, Asked::kWrong, "unknown option '-x'"},
      {{"--s"}, Asked::kWrong, "unknown option '--s'"},  // session, separator or strict
      {{"--session=yes"}, Asked::kWrong, "unknown option '--session=yes'"},
      {{"a.csv", "--kind"}, Asked::kWrong, "--kind needs a value"},
      {{"--map"}, Asked::kWrong, "--map needs a value"},
      {{"--separator", "pipe"},
       Asked::kWrong,
       "unknown separator 'pipe': use comma, semicolon or tab"},
      {{"--encoding=ebcdic", "--help"},
       Asked::kWrong,
       "unknown encoding 'ebcdic': use utf-8, cp1252 or latin1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const ImportLine line = ReadImportLine(Argv("tagger-import", c.args));
    EXPECT_EQ(line.asked, c.asked);
    EXPECT_EQ(line.wrong, c.wrong);
    // Once help, the version or an error is settled, the kind and the files carry no promise, so
    // they are not compared.
    if (c.asked != Asked::kRun) continue;
    EXPECT_EQ(line.kind_name, c.kind);
    EXPECT_EQ(line.files, c.files);
  }
}

TEST(ImportCommandLine, OptionsAndTheirValues) {
  const ImportLine line = ReadImportLine(Argv(
      "tagger-import",
      {"--session", "--no-header", "--strict", "--map", "Name=First+Last", "--map=Zip=Postcode",
       "--separator", "tab", "--encoding", "Windows-1252", "--kind", "personal", "x.csv"}));
  // Stops here if the line was refused, and shows why, since the settings below would mean
  // nothing.
  ASSERT_EQ(line.asked, Asked::kRun) << line.wrong;
  EXPECT_TRUE(line.session);
  EXPECT_FALSE(line.options.header);
  EXPECT_TRUE(line.options.strict);
  // Each --map adds to the list, in the order given, and its text is kept whole. In
  // "--map=Zip=Postcode" only the first equals sign ends the option's name; the second belongs to
  // the value.
  EXPECT_EQ(line.maps, (std::vector<std::string>{"Name=First+Last", "Zip=Postcode"}));
  EXPECT_EQ(line.options.separator, '\t');
  EXPECT_EQ(line.options.encoding, Encoding::kCp1252);

  // A separator may be given by its word or as the character itself, and both must end as the same
  // character.
  struct Spelling {
    const char* separator;
    char is;
  } separators[] = {{",", ','}, {"comma", ','}, {";", ';'}, {"semicolon", ';'}, {"\t", '\t'}};
  for (const Spelling& s : separators)
    EXPECT_EQ(ReadImportLine(Argv("tagger-import", {"--separator", s.separator})).options.separator,
              s.is)
        << s.separator;
  // Case, hyphens and underscores do not matter in an encoding's name: "ISO-8859-1" and
  // "iso_8859_1" are both Latin-1.
  struct Named {
    const char* encoding;
    Encoding is;
  } encodings[] = {{"utf-8", Encoding::kUtf8},        {"UTF8", Encoding::kUtf8},
                   {"cp1252", Encoding::kCp1252},     {"latin1", Encoding::kLatin1},
                   {"ISO-8859-1", Encoding::kLatin1}, {"iso_8859_1", Encoding::kLatin1}};
  for (const Named& n : encodings)
    EXPECT_EQ(ReadImportLine(Argv("tagger-import", {"--encoding", n.encoding})).options.encoding,
              n.is)
        << n.encoding;
  // A defaulted line.
  const ImportLine plain = ReadImportLine(Argv("tagger-import", {}));
  EXPECT_TRUE(plain.options.header);
  // Zero is no separator a user can name, so it tells "none given" from a choice. The encoding
  // does the same by holding no value.
  EXPECT_EQ(plain.options.separator, 0);
  EXPECT_FALSE(plain.options.encoding);
  EXPECT_FALSE(plain.session);
}

// The same left to right rule as for the import: a second file is refused before the "-x" behind
// it is looked at. A line without any file still asks for a run, with an empty input, so the
// reader leaves that case to its caller.
TEST(ExportCommandLine, WhatEachLineAsks) {
  struct Case {
    std::vector<const char*> args;
    Asked asked;
    std::string wrong;
    // The rows fill these by position, so a row that sets a later member must spell out the ones
    // before it: "--no-bom" needs "-" and "video" written first. The defaults are what a line that
    // leaves the options out must give.
    std::string input = "", out = "-", kind = "";
    bool bom = true;
  } cases[] = {
      {{"BUSINESS.DB"}, Asked::kRun, "", "BUSINESS.DB"},
      {{"BUSINESS.DB", "-o", "b.csv"}, Asked::kRun, "", "BUSINESS.DB", "b.csv"},
      {{"-ob.csv", "BUSINESS.DB"}, Asked::kRun, "", "BUSINESS.DB", "b.csv"},
      {{"--kind", "video", "old.txt", "--no-bom"}, Asked::kRun, "", "old.txt", "-", "video", false},
      {{"--kind=video", "--", "-o"}, Asked::kRun, "", "-o", "-", "video"},
      {{"-"}, Asked::kRun, "", "-"},
      {{}, Asked::kRun, ""},
      {{"--help", "-x"}, Asked::kHelp, ""},
      {{"--version"}, Asked::kVersion, ""},
      {{"A.DB", "B.DB", "-x"}, Asked::kWrong, "one RECORDFILE only"},  // in the order given
      {{"-x", "A.DB"}, Asked::kWrong, "unknown option '-x'"},
      {{"--no-bom=1"}, Asked::kWrong, "unknown option '--no-bom=1'"},
      {{"A.DB", "-o"}, Asked::kWrong, "-o needs a value"},
      {{"A.DB", "--kind"}, Asked::kWrong, "--kind needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const ExportLine line = ReadExportLine(Argv("tagger-export", c.args));
    EXPECT_EQ(line.asked, c.asked);
    EXPECT_EQ(line.wrong, c.wrong);
    // As with the import, the settings are compared only for a line that asks for a run.
    if (c.asked != Asked::kRun) continue;
    EXPECT_EQ(line.input, c.input);
    EXPECT_EQ(line.out, c.out);
    EXPECT_EQ(line.kind_name, c.kind);
    EXPECT_EQ(line.bom, c.bom);
  }
}

}  // namespace
}  // namespace tagger
