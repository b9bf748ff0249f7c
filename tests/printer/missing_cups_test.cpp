// SPDX-License-Identifier: MIT
// A port that leads to a print queue on a machine without libcups: --help
// marks it, and the Device Out box of its open names the library to install.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer/cups_queue.hpp"
#include "printer/port_map.hpp"
#include "shell/command_line.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// A name no library has: the machine seems to lack libcups. Each test runs in
// a process of its own, before anything loaded the library.
class MissingCups : public ::testing::Test {
 protected:
  void SetUp() override { LookForCupsAs("libtagger-test-no-such-cups.so.2"); }
};

TEST_F(MissingCups, HelpMarksTheQueuePort) {
  PortMap map;
  map.file = "/home/pat/.config/tagger/ports";
  map.targets["LPT2:"] = "cups:Labels";
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  const char* args[] = {"tagger", "--help"};
  EXPECT_EQ(AnswerCommandLine(args, out, stderr, map), 0);
  std::fclose(out);
  const std::string help(text, size);
  std::free(text);
  EXPECT_NE(help.find("\n* LPT2  cups:Labels: needs libcups2 (apt install libcups2)\n"),
            std::string::npos)
      << help;
  // Only the queue is marked.
  EXPECT_NE(help.find("\n  LPT1  /dev/usb/lp0, else /dev/lp0\n"), std::string::npos) << help;
}

// Start-up opens LPT1, and the port question opens it again: a box each time.
TEST_F(MissingCups, TheDeviceOutBoxNamesTheLibraryOnTheBottomRow) {
  Scenario s;
  s.ports().devices[Port::kLpt1] = {"cups:Labels"};
  std::vector<std::pair<std::string, std::string>> seen;  // the box's line, the bottom row
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) return std::nullopt;
    seen.emplace_back(s.Text(14, 3, 73), s.Row(25));
    return seen.size() <= 2 ? std::optional<Key>(key::kEsc) : std::nullopt;
  });
  s.Run();
  ASSERT_GE(seen.size(), 3u);
  std::string note = "  LPT1 cups:Labels needs libcups2 (apt install libcups2)";
  note.resize(80, ' ');
  for (int box : {0, 1}) {
    EXPECT_EQ(seen[box].first,
              "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │");
    EXPECT_EQ(seen[box].second, note);
  }
  // After Esc the box and the line are gone: the port question waits.
  EXPECT_EQ(seen[2].first.find("Device Out"), std::string::npos);
  EXPECT_EQ(seen[2].second, std::string(80, ' '));
  EXPECT_EQ(s.ColorAt(25, 3), "1/1");
}

}  // namespace
}  // namespace tagger::testing
