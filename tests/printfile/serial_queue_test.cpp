// SPDX-License-Identifier: MIT
// A serial printer that stops during a Print File run (a pseudo-terminal that
// nobody reads, or one stopped with tcflow), then resumes: after the same port
// is chosen again with F2, after another port is chosen, and after Exit. What
// Prn shows, the bytes that reach the printer and where the next label starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/sys_calls.hpp"
#include "labels/record.hpp"
#include "support/case_name.hpp"
#include "support/label_bytes.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {
namespace {

// A serial driver's own queue, played on a pseudo-terminal: what the program
// wrote to it less what its reader will still get (the reader's side holds
// that much; a flush drops the rest).
class SerialQueue final : public sys::Calls {
 public:
  SerialQueue(std::string slave, int master) : slave_(std::move(slave)), master_(master) {}
  int Open(const char* path, int flags, mode_t mode) override {
    int fd = sys::Calls::Open(path, flags, mode);
    if (fd >= 0 && slave_ == path) fd_ = fd;
    return fd;
  }
  ssize_t Write(int fd, const void* buf, size_t n) override {
    ssize_t w = sys::Calls::Write(fd, buf, n);
    if (fd == fd_ && w > 0) written_ += static_cast<std::size_t>(w);
    return w;
  }
  int IoctlCount(int fd, unsigned long request, int* count) override {
    if (fd != fd_ || request != TIOCOUTQ) return sys::Calls::IoctlCount(fd, request, count);
    int readable = 0;
    ::ioctl(master_, FIONREAD, &readable);
    *count = static_cast<int>(written_ - read_) - readable;
    return 0;
  }
  void Read(std::size_t n) { read_ += n; }

 private:
  std::string slave_;
  int master_, fd_ = -1;
  std::size_t written_ = 0, read_ = 0;
};

enum class Stop { kUnread, kTcflow };
enum class Then { kSamePort, kOtherPort, kExit };

struct QueueCase {
  const char* name;
  Stop stop;
  Then then;
};
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class SerialStall : public ::testing::TestWithParam<QueueCase> {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_name_ = name;
  }
  void TearDown() override {
    sys::Install(nullptr);
    ::close(master_);
    ::close(slave_);
  }
  // What the printer gets now, as it resumes.
  std::string Drain() {
    std::string got;
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    if (queue_) queue_->Read(got.size());
    return got;
  }

  int master_ = -1, slave_ = -1;
  std::string slave_name_;
  std::unique_ptr<SerialQueue> queue_;
};

// More than a pseudo-terminal takes before its reader reads (about 20 KiB).
constexpr long kLabels = 1000;

int LineEnds(std::string_view bytes) {
  int n = 0;
  for (std::size_t i = bytes.find("\r\n"); i != std::string_view::npos;
       i = bytes.find("\r\n", i + 2))
    ++n;
  return n;
}

TEST_P(SerialStall, PrnAndThePrinterAgreeAndLabelsStartWhereLabelsStart) {
  const QueueCase& c = GetParam();
  Scenario s;
  s.ports() = PortTable::AllTo((s.dir() / "printer.out").string());
  s.ports().devices[Port::kCom1] = {slave_name_};
  s.ports().stall_timeout = Millis(50);
  // A real serial line's driver queue is what a flush drops.
  s.ports().pty_is_line = c.then == Then::kOtherPort;
  queue_ = std::make_unique<SerialQueue>(slave_name_, master_);
  sys::Install(queue_.get());
  std::vector<Fields> records;
  std::string file;
  for (int i = 1; i <= kLabels; ++i) {
    const std::string n = std::to_string(i);
    records.push_back({"Label " + n, "Line two of " + n, "Line three", "", "Last " + n});
    file += RecordLine(records.back(), 5);
  }
  s.WriteFile("FREESTYL.DB", file);
  const Fields next_label{"Next Title", "", "90 min", "G", ""};
  s.WriteFile("VIDEO.DB", RecordLine(next_label, 5));
  auto label = [](const Fields& f) { return LabelCopyBytes(Kind::kFreestyle, f, kOneInch, false); };
  if (c.stop == Stop::kTcflow) ::tcflow(slave_, TCOOFF);

  // COM1, then Print File of the labels: the printer stops, the run times
  // out, Esc, and the main menu.
  s.StartUp().Keys({key::kF2, key::kDown, key::kDown, key::kEnter});
  s.Keys({'p', key::kEnter, 'f', key::kEnter});
  long prn = 0;  // the label that stalled, as the box shows it
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 5, 11), "Device Out:");
    prn = std::stol(s.Text(21, 19, 4));
  });
  s.Keys({key::kEsc});
  std::string all;
  for (const Fields& f : records) all += label(f);
  // How many labels of `got` are whole.
  auto whole = [&](const std::string& got) {
    long n = 0;
    for (std::size_t at = 0; n < kLabels && got.size() >= at + label(records[n]).size();)
      at += label(records[n++]).size();
    return n;
  };
  std::string got;
  switch (c.then) {
    case Then::kSamePort:
      // What the box asks for: the same port again. Nothing queued is lost.
      s.Keys({key::kF2, key::kEnter});
      s.Then([&] {
        if (c.stop == Stop::kTcflow) ::tcflow(slave_, TCOON);
        got = Drain();
      });
      // One more label after it resumes.
      s.Keys({'p', key::kEnter, 'v', key::kEnter});
      break;
    case Then::kOtherPort:
      // Leaving COM1 drops its queue: Prn shows the last label that reached
      // the printer whole, and the places the cut label owes COM1 are
      // forgotten with it: the user is told.
      s.Keys({key::kF2, key::kUp, key::kUp, key::kEnter});
      s.Then([&] {
        got = Drain();
        EXPECT_EQ(std::stol(s.Text(21, 19, 4)), whole(got));
        std::size_t whole_bytes = 0;
        for (long i = 0; i < whole(got); ++i) whole_bytes += label(records[i]).size();
        // Said in the Port field, for a moment, when a label was cut.
        EXPECT_EQ(s.Text(19, 11, 12), whole_bytes != got.size() ? "Align Label " : "LPT1:       ");
      });
      break;
    case Then::kExit:
      s.Keys({key::kEsc, key::kEnter, key::kLeft, key::kEnter});
      break;
  }
  s.Run();
  if (c.then == Then::kExit) got = Drain();
  // Nothing the printer got is out of order or missing before its end.
  ASSERT_TRUE(all.starts_with(got)) << got.size() << " bytes";
  if (c.stop == Stop::kUnread) {
    EXPECT_GT(whole(got), 50);
    EXPECT_LT(whole(got), kLabels);
  }
  // All that was queued arrived, up to the label that stalled.
  if (c.then == Then::kExit) {
    EXPECT_EQ(whole(got), prn - 1);
  }
  if (c.then != Then::kSamePort) return;
  EXPECT_EQ(whole(got), prn - 1);  // and all the labels before it
  const std::string next = LabelCopyBytes(Kind::kVideo, next_label, kOneInch, false);
  const std::string rest = Drain();
  // The label that stalled takes its six lines (none if no byte of it went
  // out), then the next label starts where a label starts.
  ASSERT_TRUE(rest.ends_with(next)) << rest;
  EXPECT_EQ((LineEnds(got) + LineEnds(rest.substr(0, rest.size() - next.size()))) % 6, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SerialStall,
    ::testing::Values(QueueCase{"UnreadThenSamePort", Stop::kUnread, Then::kSamePort},
                      QueueCase{"StoppedThenSamePort", Stop::kTcflow, Then::kSamePort},
                      QueueCase{"UnreadThenOtherPort", Stop::kUnread, Then::kOtherPort},
                      QueueCase{"UnreadThenExit", Stop::kUnread, Then::kExit}),
    tagger::testing::ByCaseName);

}  // namespace
}  // namespace tagger::testing
