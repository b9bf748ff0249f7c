// SPDX-License-Identifier: MIT
// tagger's command line as a table: each line's exit status (or a start) and
// the exact text on standard output and standard error.
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tagger_version.hpp"

namespace tagger {
namespace {

struct Answer {
  std::optional<int> status;
  std::string out, err;
};

std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

Answer Answered(std::vector<const char*> args, const PortMap& ports = {}) {
  args.insert(args.begin(), "tagger");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer a;
  a.status = AnswerCommandLine(args, out, err, ports);
  a.out = ReadBack(out);
  a.err = ReadBack(err);
  return a;
}

std::string Refusal(const std::string& shown) {
  return "tagger: unknown argument '" + shown + "'; it takes none (see tagger --help)\n";
}

const std::string kVersionLine = std::string("tagger (Pinewood Tag Composer) ") + kVersion + "\n";

TEST(TaggerCommandLine, EachLineAsATable) {
  enum Out { kNothing, kVersionText, kHelpText };
  struct Case {
    std::vector<const char*> args;
    std::optional<int> status;  // none: the program starts
    Out out;
    std::string err;
  } cases[] = {
      {{}, std::nullopt, kNothing, ""},
      {{"--"}, std::nullopt, kNothing, ""},  // the end of options, and nothing after it
      {{"--version"}, 0, kVersionText, ""},
      {{"-V"}, 0, kVersionText, ""},
      {{"--vers"}, 0, kVersionText, ""},  // a long option's unique abbreviation
      {{"--version", "--"}, 0, kVersionText, ""},
      {{"-h"}, 0, kHelpText, ""},
      {{"--help"}, 0, kHelpText, ""},
      {{"-hV"}, 0, kHelpText, ""},  // short options joined; the first answers
      {{"-Vh"}, 0, kVersionText, ""},
      {{"--", "--help"}, 2, kNothing, Refusal("--help")},  // an operand after "--"
      {{"-help"}, 2, kNothing, Refusal("-help")},          // the whole argument is named
      {{"--HELP"}, 2, kNothing, Refusal("--HELP")},
      {{"--help=ports"}, 2, kNothing, Refusal("--help=ports")},
      {{"--he", "x"}, 2, kNothing, Refusal("x")},
      {{"--help", "x", "-y"}, 2, kNothing, Refusal("x")},  // the first wrong one
      {{"--version", "-v"}, 2, kNothing, Refusal("-v")},
      {{"-"}, 2, kNothing, Refusal("-")},
      {{""}, 2, kNothing, Refusal("")},
      {{"a\tb\x1b"}, 2, kNothing, Refusal("a\\x09b\\x1b")},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(" [") + a + "]";
    SCOPED_TRACE(line);
    const Answer a = Answered(c.args);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.err, c.err);
    switch (c.out) {
      case kNothing:
        EXPECT_EQ(a.out, "");
        break;
      case kVersionText:
        EXPECT_EQ(a.out, kVersionLine);
        break;
      case kHelpText:
        EXPECT_TRUE(a.out.starts_with("tagger " + std::string(kVersion) + " (Pinewood")) << a.out;
        break;
    }
  }
}

// A ports file that is refused refuses the start and the help, not the version.
TEST(TaggerCommandLine, RefusedPortsFile) {
  PortMap ports;
  ports.error = "ports: line 1: what";
  for (std::vector<const char*> args : {std::vector<const char*>{}, {"--"}, {"--help"}}) {
    const Answer a = Answered(args, ports);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.err, "tagger: ports: line 1: what\n");
    EXPECT_EQ(a.out, "");
  }
  EXPECT_EQ(Answered({"-V"}, ports).out, kVersionLine);
}

}  // namespace
}  // namespace tagger
