// SPDX-License-Identifier: MIT
// The real binary opens LPT1 at start-up: in its private /dev, /dev/lp0 is a
// stand-in of the test's, or missing, or a FIFO nobody reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDeviceOut =
    "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │";

// The file and the mount a path leads to, followed to the end (a /proc/PID/fd
// link leads to what the descriptor holds open).
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::uint64_t mount = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const fs::path& path) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_MNT_ID, &sx) != 0 ||
      !(sx.stx_mask & STATX_MNT_ID))
    return std::nullopt;
  return Identity{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, sx.stx_mnt_id};
}

// True when the process holds the file open through the path `as` of its own
// root: the descriptor leads to the file and to the mount found at that path.
// Identities, not the link's text, which the kernel writes relative to the
// reader's root (a chroot sees other names).
bool HoldsOpen(pid_t pid, const fs::path& file, const std::string& as) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::optional<Identity> there = IdentityOf(proc / "root" / fs::path(as).relative_path());
  std::optional<Identity> want = IdentityOf(file);
  if (!there || !want || there->dev != want->dev || there->ino != want->ino) return false;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator(proc / "fd", ec)) {
    if (IdentityOf(fd.path()) == there) return true;
  }
  return false;
}

Launch WithLp0(Launch::Lp0 lp0) {
  Launch l;
  l.lp0 = lp0;
  return l;
}

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(PrinterPortTest, OpensTheStandInAtDevLp0) {
  TmuxTerminal t(WithLp0(Launch::Lp0::kFile));
  auto g = t.WaitForText("Printing Port Default =  LPT1");
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->Contains("Device Out"));
  pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(HoldsOpen(pid, t.lp0(), "/dev/lp0"));
}

struct MissingCase {
  const char* what;
  Launch::Lp0 lp0;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class UnavailablePrinter : public PrinterPortTest,
                           public ::testing::WithParamInterface<MissingCase> {};

TEST_P(UnavailablePrinter, ShowsDeviceOutAtEachOpenUntilEscape) {
  TmuxTerminal t(WithLp0(GetParam().lp0));
  // The first open, before the start-up panels are drawn.
  auto g = t.WaitForText(kDeviceOut);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Text(14, 3, 73), kDeviceOut);
  EXPECT_EQ(g->ColorAt(14, 10), "15/4");
  EXPECT_FALSE(g->Contains("Printing Port Default"));
  // The port dialog opens LPT1 again, and the box comes back over its panels.
  t.Keys({"Escape"});
  auto again = t.WaitFor(
      [](const Grid& s) {
        return s.Contains("Printing Port Default =  LPT1") && s.Text(14, 3, 73) == kDeviceOut;
      },
      "the port panel with the box again");
  ASSERT_TRUE(again);
  t.Keys({"Escape"});
  auto after = t.WaitFor([](const Grid& s) { return !s.Contains("Device Out"); }, "no box");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->Contains("Printing Port Default =  LPT1"));
  for (int r = 13; r <= 16; ++r) EXPECT_TRUE(after->AllBackground(r, 3, 78, 1)) << "row " << r;
}

// LPT1 leads to a queue and libcups cannot be loaded (hidden from the
// program): the Device Out box of each open has the library to install on
// the bottom row, which is blank again once the box has gone.
TEST_F(PrinterPortTest, AQueueWithoutLibcupsNamesTheLibraryUnderTheBox) {
  Launch l = WithLp0(Launch::Lp0::kNone);
  l.ports = "LPT1 = cups:Labels\n";
  if (std::string lib = CupsLibraryPath(); !lib.empty()) l.hide = {lib};
  TmuxTerminal t(l);
  std::string note = "  LPT1 cups:Labels needs libcups2 (apt install libcups2)";
  note.resize(80, ' ');
  auto g = t.WaitForText(kDeviceOut);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Row(25), note);
  EXPECT_EQ(g->ColorAt(25, 3), "15/1");
  t.Keys({"Escape"});
  auto again = t.WaitFor(
      [](const Grid& s) {
        return s.Contains("Printing Port Default =  LPT1") && s.Text(14, 3, 73) == kDeviceOut;
      },
      "the port panel with the box again");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Row(25), note);
  t.Keys({"Escape"});
  auto after = t.WaitFor([](const Grid& s) { return !s.Contains("Device Out"); }, "no box");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->AllBackground(25, 3, 78, 1)) << after->Row(25);
  EXPECT_EQ(after->Row(25), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(Lp0, UnavailablePrinter,
                         ::testing::Values(MissingCase{"Missing", Launch::Lp0::kNone},
                                           MissingCase{"FifoWithoutReader",
                                                       Launch::Lp0::kFifoWithoutReader}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tagger::e2e
