// SPDX-License-Identifier: MIT
// The real binary with a printer that stops taking bytes (a FIFO whose reader
// stops reading): the screen is up to date while the program waits on the
// printer, and Esc typed during the wait answers no box that came after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"

namespace tagger::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kDeviceOut = "│ Device Out: LPT1 Not Available.";

class StalledPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    if (reader_ >= 0) ::close(reader_);
  }
  // The reader comes, with a pipe of one page that is already full.
  void PlugInFull(const std::filesystem::path& fifo) {
    reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
    ASSERT_GT(::fcntl(reader_, F_SETPIPE_SZ, 4096), 0);
    int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    const std::string fill(::fcntl(reader_, F_GETPIPE_SZ), '#');
    ASSERT_EQ(::write(w, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
    ::close(w);
    filler_ = fill.size();
  }
  // The reader starts reading.
  void Resume() {
    drain_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        ssize_t n = ::read(reader_, buf, sizeof buf);
        if (n > 0) {
          got_.append(buf, n);
        } else {
          std::this_thread::sleep_for(5ms);
        }
      }
    });
  }
  std::size_t Pending() const {
    int n = 0;
    ::ioctl(reader_, FIONREAD, &n);
    return static_cast<std::size_t>(n);
  }

  int reader_ = -1;
  std::size_t filler_ = 0;
  std::thread drain_;
  std::atomic<bool> stop_{false};
  std::string got_;
};

TEST_F(StalledPrinter, ScreenIsUpToDateWhileWaitingAndTypedEscAnswersNoBox) {
  Launch l;
  l.lp0 = Launch::Lp0::kFifoWithoutReader;
  TmuxTerminal t(l);
  // No reader at start-up: the device-out box; then the printer is plugged
  // in, and the port dialog opens it.
  ASSERT_TRUE(t.WaitForText(kDeviceOut));
  PlugInFull(t.lp0());
  t.Keys({"Escape"});
  ASSERT_TRUE(ToMainScreen(t));

  // A freestyle label, one copy.
  Type(t, "f\r");
  ASSERT_TRUE(t.WaitForText("Freestyle ►"));
  Type(t, "one\r\r\r\r\r");
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Print Label Now?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("How Many Copies?"));
  Type(t, "1\r");
  ASSERT_TRUE(t.WaitForText("Printing. . ."));
  // Typed while the first line waits on the printer.
  t.Keys({"Escape", "Escape"});

  auto box = t.WaitForText(kDeviceOut);
  ASSERT_TRUE(box);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(t.Capture().Contains(kDeviceOut)) << "a typed-ahead Esc answered the box";

  // Esc skips the line; the next one waits on the full printer again. While it
  // does, the screen already shows the box gone.
  t.Keys({"Escape"});
  auto waiting = t.WaitFor(
      [](const Grid& g) { return !g.Contains("Device Out") && g.Contains("Printing. . ."); },
      "the box gone while the printer is waited for");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(Pending(), filler_);  // nothing taken yet: the program is still waiting

  Resume();
  ASSERT_TRUE(t.WaitForText("Revise This Entry?"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor([](const Grid& g) { return OnMainMenu(g, 5); }, "the main menu"));
  stop_ = true;
  drain_.join();
  // The skipped first line keeps its place: the label is six lines.
  EXPECT_EQ(got_.substr(filler_), "\r\n\r\n\r\n\r\n\r\n \r\n");
}

}  // namespace
}  // namespace tagger::e2e
