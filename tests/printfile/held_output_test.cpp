// A batch run's output is held back and written in large pieces; a line that
// fails when it is finally written is still reported as that line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "labels/layouts.hpp"
#include "support/scenario.hpp"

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

  const Fields rec{"Nowhere Widgets", "Pat Example", "12 Imaginary Lane", "", "Springdale", "ZZ",
                   "00000"};
  std::string records, expected;
  for (int i = 0; i < 100; ++i) {
    records += RecordLine(rec, 7);
    expected += LabelCopyBytes(kBusinessDb, rec, kOneInch, false);
  }
  ASSERT_GT(expected.size(), static_cast<std::size_t>(room));
  s.WriteFile("BUSINESS.DB", records);
  s.StartUp().Keys({'p', key::kEnter, key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 3, 18), "│ Device Out: LPT1");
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

}  // namespace
}  // namespace tagger::testing
