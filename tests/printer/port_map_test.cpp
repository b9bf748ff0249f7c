// SPDX-License-Identifier: MIT
// The ports file: good files lead the ports they name and leave the others on
// the fixed lists; a bad one is refused with one line naming the file, the line
// and the fault.
#include "printer/port_map.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/case_name.hpp"
#include "support/temp_dir.hpp"

namespace tagger {
namespace {

using namespace std::string_view_literals;

struct MapCase {
  const char* name;
  std::string_view text;
  std::map<std::string, std::string> targets;  // what a good file leads where
  const char* error;                           // the refusal of a bad one
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class PortMapFile : public ::testing::TestWithParam<MapCase> {};

TEST_P(PortMapFile, LeadsThePortsOrIsRefused) {
  const MapCase& c = GetParam();
  PortMap map = ParsePortMap(c.text, "/home/u/.config/tagger/ports", "/home/u");
  EXPECT_EQ(map.error, c.error);
  std::map<std::string, std::string> got(map.targets.begin(), map.targets.end());
  EXPECT_EQ(got, c.targets);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PortMapFile, ::testing::Values(
    MapCase{"Empty", "", {}, ""},
    MapCase{"CommentsAndBlanks", "# mine\n\n   \t\n", {}, ""},
    MapCase{"EveryKind",
            "LPT1 = cups:Label_Printer     # a queue\n"
            "LPT2 = /dev/usb/lp1\r\n"
            "com1=/dev/ttyUSB0\n"
            "\tCOM2:  =  ~/labels/printed.prn  \n",
            {{"LPT1:", "cups:Label_Printer"}, {"LPT2:", "/dev/usb/lp1"},
             {"COM1:", "/dev/ttyUSB0"}, {"COM2:", "/home/u/labels/printed.prn"}}, ""},
    MapCase{"NoLineEndAtTheEnd", "LPT2 = /tmp/p", {{"LPT2:", "/tmp/p"}}, ""},
    MapCase{"UnknownPort", "# x\nLPT3 = /dev/lp2\n", {},
            "/home/u/.config/tagger/ports:2: unknown port 'LPT3' (LPT1, LPT2, COM1 or COM2)"},
    MapCase{"NamedTwice", "LPT1 = /a\n\nlpt1: = /b\n", {},
            "/home/u/.config/tagger/ports:3: LPT1 is named twice (first on line 1)"},
    MapCase{"NoEquals", "LPT1 /dev/lp0\n", {},
            "/home/u/.config/tagger/ports:1: not PORT = TARGET: 'LPT1 /dev/lp0'"},
    MapCase{"NoTarget", "LPT1 =   # none\n", {},
            "/home/u/.config/tagger/ports:1: not PORT = TARGET: 'LPT1 ='"},
    MapCase{"NoPort", "= /dev/lp0\n", {},
            "/home/u/.config/tagger/ports:1: not PORT = TARGET: '= /dev/lp0'"},
    MapCase{"RelativePath", "COM2 = labels.prn\n", {},
            "/home/u/.config/tagger/ports:1: 'labels.prn' is not cups:QUEUE, /PATH or ~/PATH"},
    MapCase{"EmptyQueueName", "LPT1 = cups:\n", {},
            "/home/u/.config/tagger/ports:1: 'cups:' is not a queue name"},
    MapCase{"QueueNameWithSlash", "LPT1 = cups:a/b\n", {},
            "/home/u/.config/tagger/ports:1: 'cups:a/b' is not a queue name"},
    // Control bytes are shown, so the line cannot reach the terminal as a sequence.
    MapCase{"ControlBytesShown", "LPT1 \x1b[2J\n", {},
            "/home/u/.config/tagger/ports:1: not PORT = TARGET: 'LPT1 \\x1b[2J'"},
    // Blanks inside a path are part of it, in both forms.
    MapCase{"BlanksInBothPathForms",
            "LPT1 = /srv/my labels/out.prn\nCOM2 = ~/dir with space/p.prn\n",
            {{"LPT1:", "/srv/my labels/out.prn"}, {"COM2:", "/home/u/dir with space/p.prn"}}, ""},
    // '#' starts a comment only at the start of a line or after a blank.
    MapCase{"HashInsideAPathIsPartOfIt", "#LPT1 = /a\nLPT2 = /tmp/plain.prn#2\t# c\n",
            {{"LPT2:", "/tmp/plain.prn#2"}}, ""},
    MapCase{"NulInAPath", "LPT1 = /tmp/plain.prn\0junk\n"sv, {},
            "/home/u/.config/tagger/ports:1: '/tmp/plain.prn\\x00junk' holds the control byte NUL"},
    MapCase{"EscInAPath", "COM1 = ~/p\x1b[2J.prn\n", {},
            "/home/u/.config/tagger/ports:1: '~/p\\x1b[2J.prn' holds the control byte ESC"},
    MapCase{"CarriageReturnInsideALine", "LPT1 = /tmp/a\rb\r\n", {},
            "/home/u/.config/tagger/ports:1: '/tmp/a\\x0db' holds the control byte CR"},
    MapCase{"ByteOrderMark", "\xef\xbb\xbfLPT1 = cups:Labels\n", {},
            "/home/u/.config/tagger/ports:1: a byte-order mark (U+FEFF) starts the file; save "
            "it as plain text"}),
    tagger::testing::ByCaseName);
// clang-format on

TEST(PortMapFile, HomeNotSetIsRefusedForATildePath) {
  EXPECT_EQ(ParsePortMap("COM2 = ~/p\n", "f", "").error, "f:1: '~/p': HOME is not set");
}

// Where the file is looked for, and that a missing one is no map unless named.
TEST(PortMapFile, FoundThroughTheEnvironment) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "xdg/tagger");
  dir.Write("xdg/tagger/ports", "LPT1 = cups:Q\n");
  dir.Write("named", "COM1 = /dev/null\n");
  std::map<std::string, std::string> env;
  auto get = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  env["HOME"] = (dir.path() / "home").string();
  PortMap none = LoadPortMap(get);
  EXPECT_EQ(none.file, "");
  EXPECT_EQ(none.error, "");

  env["XDG_CONFIG_HOME"] = (dir.path() / "xdg").string();
  PortMap xdg = LoadPortMap(get);
  EXPECT_EQ(xdg.file, (dir.path() / "xdg/tagger/ports").string());
  EXPECT_EQ(xdg.targets.at("LPT1:"), "cups:Q");

  env["TAGGER_PORTS"] = (dir.path() / "named").string();
  EXPECT_EQ(LoadPortMap(get).targets.at("COM1:"), "/dev/null");

  env["TAGGER_PORTS"] = (dir.path() / "missing").string();
  EXPECT_EQ(LoadPortMap(get).error,
            (dir.path() / "missing").string() + ": No such file or directory");
  env["TAGGER_PORTS"] = dir.path().string();
  EXPECT_EQ(LoadPortMap(get).error, dir.path().string() + ": not a regular file");
}

TEST(PortMapFile, TargetsReplaceTheFixedListsOfTheirPortsOnly) {
  PortTable t = PortTable::Linux();
  ApplyPortMap(t, ParsePortMap("LPT1 = cups:Q\n", "f", ""));
  EXPECT_EQ(t.Resolve(Port::kLpt1), (PortTarget{PortTarget::Kind::kQueue, "Q", {}}));
  EXPECT_EQ(t.devices.at(Port::kLpt2), PortTable::Linux().devices.at(Port::kLpt2));
}

// A target's text is read once into where it leads; the words after a queue's
// name are kept as written, and the text comes back as it was spelt.
TEST(PortTargetText, ReadOnceIntoWhereItLeads) {
  using K = PortTarget::Kind;
  struct Case {
    std::string text;
    PortTarget target;
    std::string spelt;
  };
  const Case cases[] = {
      {"/dev/usb/lp0", {K::kPath, "/dev/usb/lp0", {}}, "/dev/usb/lp0"},
      {"/tmp/a cups:b", {K::kPath, "/tmp/a cups:b", {}}, "/tmp/a cups:b"},
      {"", {K::kPath, "", {}}, ""},
      {"cups:Labels", {K::kQueue, "Labels", {}}, "cups:Labels"},
      {"cups:Labels raw  media=w4h6\tsheet=2",
       {K::kQueue, "Labels", {"raw", "media=w4h6", "sheet=2"}},
       "cups:Labels raw media=w4h6 sheet=2"},
      {"cups:Labels ", {K::kQueue, "Labels", {}}, "cups:Labels"},
      {"cups:", {K::kQueue, "", {}}, "cups:"},
  };
  for (const Case& c : cases) {
    const PortTarget t = PortTarget::Parse(c.text);
    EXPECT_EQ(t, c.target) << c.text;
    EXPECT_EQ(t.Text(), c.spelt) << c.text;
  }
}

}  // namespace
}  // namespace tagger
