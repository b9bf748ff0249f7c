// SPDX-License-Identifier: MIT
// A batch run's output is held back and written in large pieces; a line that
// fails when it is finally written is still reported as that line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "labels/record.hpp"
#include "support/fifo_printer.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"
#include "support/small_disk.hpp"

namespace tagger::testing {
namespace {

TEST(HeldOutput, AStallOnABodyLineAbandonsTheRunAfterWhatWentOut) {
  Scenario s;
  const std::string fifo = (s.dir() / "printer.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The smallest pipe there is, and a reader that does not read until the end.
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const int room = ::fcntl(reader, F_GETPIPE_SZ);
  s.ports() = PortTable::AllTo(fifo);
  s.ports().stall_timeout = Millis(20);

  const Fields rec{
      "Nowhere Widgets", "Pat Example", "12 Imaginary Lane", "", "Springdale", "ZZ", "00000"};
  std::string records, expected;
  for (int i = 0; i < 100; ++i) {
    records += RecordLine(rec, 7);
    expected += LabelCopyBytes(Kind::kBusiness, rec, kOneInch, false);
  }
  ASSERT_GT(expected.size(), static_cast<std::size_t>(room));
  s.WriteFile("BUSINESS.DB", records);
  s.StartUp().Keys({'p', key::kEnter, key::kEnter});
  // The label the stall met is the one Prn names, however far the run had
  // read ahead.
  const std::size_t one = expected.size() / 100;
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 3, 18), "│ Device Out: LPT1");
    EXPECT_EQ(s.Text(21, 19, 4), NumberText(static_cast<long>(room / one) + 1) + " ");
  });
  s.Keys({key::kEsc});
  s.Run();
  // Every line of a 1 Inch business label is a body line: the run is over, the
  // main menu is back, and only what fitted in the pipe went out.
  EXPECT_EQ(s.ColorAt(9, 4), "7/0");
  std::string out(room + 1, '\0');
  ssize_t n = ::read(reader, out.data(), out.size());
  ASSERT_EQ(n, room);
  out.resize(n);
  EXPECT_EQ(out, expected.substr(0, room));
  ::close(reader);
}

// Out of labels (here: the printer file's disk full) on a blank line that ends a
// label, found only when the held output is written at the end of the run: the
// label is finished after Esc, nothing of a later label goes out, and the run
// ends as if the next end-of-file test had failed.
TEST(HeldOutput, OutOfLabelsInAFeedFinishesThatLabelOnly) {
  Scenario s;
  const auto disk_dir = s.dir() / "printer";
  std::filesystem::create_directory(disk_dir);
  SmallDisk disk(disk_dir, 16 * 4096);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string printer = (disk_dir / "lp").string();
  std::ofstream(printer).flush();
  // Two pages are left for the printer file; the rest is taken by a filler.
  {
    std::ofstream filler(disk_dir / "filler", std::ios::binary);
    filler << std::string(14 * 4096, 'f');
  }
  s.ports() = PortTable::AllTo(printer);

  // A company name long enough that byte 8192 of the output falls in the
  // twelve blank lines that end a 2-3/4 Inch label.
  const int kRoom = 2 * 4096;
  Fields rec;
  std::string one;
  for (int pad = 0;; ++pad) {
    rec = {"Nowhere Widgets" + std::string(pad, '.'),
           "Pat Example",
           "12 Imaginary Lane",
           "",
           "Springdale",
           "ZZ",
           "00000"};
    one = LabelCopyBytes(Kind::kBusiness, rec, kTwoAndThreeQuarterInch, false);
    const std::size_t body = LabelCopyBytes(Kind::kBusiness, rec, kOneInch, false).size();
    if (kRoom % one.size() > body + 3) break;  // past the body and the first blank line
    ASSERT_LT(pad, 60);
  }
  const std::size_t labels_before = kRoom / one.size();
  std::string records;
  for (int i = 0; i < 80; ++i) records += RecordLine(rec, 7);
  s.WriteFile("BUSINESS.DB", records);

  s.Keys({key::kEsc, key::kEnter, 'c', key::kEnter});  // 2-3/4 Inch
  s.Keys({'p', key::kEnter, key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(17, 31, 25), "   Out Of Labels / Esc   ");
    disk.Free();  // new labels loaded
  });
  s.Keys({key::kEsc});
  s.Then([&] { EXPECT_EQ(s.Text(17, 30, 28), "│  Stop Playing With Keys  │"); });
  s.Run();
  // The label that met the fault is whole, and it is the last one printed.
  std::string want;
  for (std::size_t i = 0; i <= labels_before; ++i) want += one;
  std::ifstream in(printer, std::ios::binary);
  std::string got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(got, want);
}

// A slow printer: a FIFO whose reader, once the run's first large write is
// in, takes 400 bytes every 0.1 s through the smallest pipe, which frees room
// a page at a time. The run is not taken for stalled (the time-out is long,
// for a loaded machine), its output goes out label by label (a write that
// found a page free does not bring back large writes), and F3 or F2 typed
// meanwhile applies from the label after the one Prn shows, as on a fast
// printer.
TEST(HeldOutput, SlowPrinterTakesF2AndF3AtTheNextLabel) {
  for (const Key k : {key::kF3, key::kF2}) {
    SCOPED_TRACE(k == key::kF3 ? "F3" : "F2");
    Scenario s;
    const std::string fifo = (s.dir() / "printer.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    const std::string second = (s.dir() / "second.out").string();
    s.WriteFile("second.out", "");
    s.ports() = PortTable::AllTo(fifo);
    s.ports().devices[Port::kLpt2] = {second};
    s.ports().stall_timeout = Millis(3000);

    const Fields rec{
        "Nowhere Widgets", "Pat Example", "12 Imaginary Lane", "", "Springdale", "ZZ", "00000"};
    const int kLabels = 950;
    std::string records;
    for (int i = 0; i < kLabels; ++i) records += RecordLine(rec, 7);
    s.WriteFile("BUSINESS.DB", records);
    const std::string one = LabelCopyBytes(Kind::kBusiness, rec, kOneInch, false);
    const std::string wider = LabelCopyBytes(Kind::kBusiness, rec, kOneAndHalfInch, false);

    std::mutex got_mutex;
    std::string got;
    std::atomic<bool> done = false;
    std::thread slow([&] {
      char buf[4096];
      for (;;) {
        // Fast while the run's first large write goes, then 400 bytes a tenth.
        const bool fast = [&] {
          std::lock_guard lock(got_mutex);
          return got.size() < 66000;
        }();
        const ssize_t n = ::read(reader, buf, fast ? sizeof buf : 400);
        if (n > 0) {
          std::lock_guard lock(got_mutex);
          got.append(buf, static_cast<std::size_t>(n));
        } else if (done) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(fast ? 2 : 100));
      }
    });
    auto received = [&] {
      std::lock_guard lock(got_mutex);
      return got.size();
    };
    // The key once the printer has taken more than the pipe holds; then the
    // dialog's Down and Enter.
    long shown = 0;
    std::vector<Key> dialog;
    s.terminal().Generate([&](std::optional<TimePoint>) -> std::optional<Key> {
      if (shown == 0) {
        if (received() < 66000 + 4096 + 1000) return std::nullopt;
        shown = std::stol(s.Text(21, 19, 4));
        dialog = {key::kEnter, key::kDown};
        return k;
      }
      if (dialog.empty()) return std::nullopt;
      const Key next = dialog.back();
      dialog.pop_back();
      return next;
    });
    s.StartUp().Keys({'p', key::kEnter, key::kEnter});
    s.Run();
    done = true;
    slow.join();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, kLabels);
    std::string before;
    for (long i = 0; i < shown; ++i) before += one;
    std::string after;
    for (long i = shown; i < kLabels; ++i) after += k == key::kF3 ? wider : one;
    EXPECT_EQ(got + DrainFd(reader), k == key::kF3 ? before + after : before);
    if (k == key::kF2) {
      EXPECT_EQ(s.File("second.out"), after);
    }
    ::close(reader);
  }
}

}  // namespace
}  // namespace tagger::testing
