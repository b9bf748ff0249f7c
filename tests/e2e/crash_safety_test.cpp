// SPDX-License-Identifier: MIT
// The real binary stopped from outside. Killed while it saves labels as fast
// as keys come, it leaves only whole records behind; ended by a signal it can
// catch, it gives the terminal back as it found it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"
#include "support/case_name.hpp"

namespace tagger::e2e {
namespace {

using namespace std::chrono_literals;

class CrashSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

// Blocks until the process has ended (or the time-out); false on time-out.
bool WaitForEnd(pid_t pid) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;  // gone already
  pollfd p{fd, POLLIN, 0};
  int n = ::poll(&p, 1, 10000);
  ::close(fd);
  return n == 1;
}

// A freestyle entry saved again and again: the form's five fields, Save Yes,
// Print No, Revise Yes, which puts the same entry back into the form.
const char* const kLines[] = {"whole records only", "", "  line three", "", "five"};
const std::string kRecord = "\"whole records only\",\"\",\"  line three\",\"\",\"five\"\r\n";
const std::string kAgain = "\r\r\r\r\r\rn\r\r";

// The number of records in a record file that holds nothing but whole copies
// of kRecord; -1 (with a failure) when it holds anything else.
int WholeRecords(const std::filesystem::path& p) {
  std::string bytes = FileBytes(p).value_or("");
  int n = static_cast<int>(bytes.size() / kRecord.size());
  std::string whole;
  for (int i = 0; i < n; ++i) whole += kRecord;
  if (bytes != whole) {
    ADD_FAILURE() << p.filename() << " holds " << bytes.size() << " bytes, not whole records";
    return -1;
  }
  return n;
}

TEST_F(CrashSafety, KilledWhileSavingLeavesOnlyWholeRecords) {
  std::random_device seed_source;
  const unsigned seed = seed_source();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_ms(0, 300);
  for (int run = 0; run < 5; ++run) {
    const int delay = delay_ms(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", killed " +
                 std::to_string(delay) + " ms after the first record");
    TmuxTerminal t(Launch{});
    ASSERT_TRUE(ToMainScreen(t));
    t.Keys({"f", "Enter"});
    ASSERT_TRUE(t.WaitForText("Freestyle ►"));
    std::string first;
    for (const char* line : kLines) first += std::string(line) + "\r";
    Type(t, first + "\rn\r\r");  // the first save
    // Keys keep coming, faster than the program takes them, until it is killed.
    std::string batch;
    for (int i = 0; i < 50; ++i) batch += kAgain;
    std::jthread typist([&](std::stop_token stop) {
      while (!stop.stop_requested()) Type(t, batch);
    });

    // Once a record is on disk, the saving runs; kill it a moment later.
    const auto master = t.dir() / "FREESTYL.DB";
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (FileBytes(master).value_or("").size() < kRecord.size() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    ASSERT_GE(FileBytes(master).value_or("").size(), kRecord.size()) << "no record was saved";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    pid_t pid = t.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(WaitForEnd(pid));
    typist.request_stop();
    typist.join();

    int in_master = WholeRecords(master);
    int in_session = WholeRecords(t.dir() / "FREESTYL.TMP");
    EXPECT_GE(in_master, 1);
    // The master file is written first: the session file may lack the last.
    EXPECT_TRUE(in_session == in_master || in_session == in_master - 1)
        << in_master << " records in FREESTYL.DB, " << in_session << " in FREESTYL.TMP";
  }
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndedBySignal : public CrashSafety, public ::testing::WithParamInterface<SignalCase> {};

// Sent while a form has the cursor shown on a field: the program ends by the
// signal, the terminal's modes are those it had before (the wrapper compares
// `stty -g`), the cursor is shown and the normal screen is back.
TEST_P(EndedBySignal, RestoresTheTerminal) {
  TmuxTerminal t(Launch{});
  ASSERT_TRUE(ToMainScreen(t));
  t.Keys({"f", "Enter"});
  ASSERT_TRUE(t.WaitForText("Freestyle ►"));
  Type(t, "half typed");
  ASSERT_TRUE(t.WaitForText("half typed"));
  pid_t pid = t.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam().signal), 0);
  auto g = t.WaitForText(TmuxTerminal::ExitLine(128 + GetParam().signal));
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->Contains("Pinewood"));
  EXPECT_EQ(t.Pane("#{alternate_on}"), "0");
  EXPECT_TRUE(t.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}),
                         tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::e2e
