// SPDX-License-Identifier: MIT
// The printer devices on real stand-ins: FIFOs, a pseudo-terminal, plain files.
#include "printer/ports.hpp"
#include "base/error_codes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "base/failure.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"
#include "support/temp_dir.hpp"

namespace tagger {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the default action, a write to a FIFO whose reader has gone would kill the test
    // process; ignored, the signal leaves the write to fail with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The tests open paths directly through PortTarget::Parse, so the device name in this table
    // plays no part.
    table_ = PortTable::AllTo("unused");
    table_.stall_timeout = Millis(30);
  }
  void TearDown() override {
    for (int fd : fds_) ::close(fd);
  }
  // The name is fixed, so a second call within one test would fail with EEXIST.
  std::string Fifo() {
    std::string p = (dir_ / "fifo").string();
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p;
  }
  // Hands the descriptor over to TearDown. A test that closes a descriptor itself must not pass it
  // here, or it would be closed twice.
  int Keep(int fd) {
    fds_.push_back(fd);
    return fd;
  }
  std::string Drain(int fd) { return testing::DrainFd(fd); }

  TempDir temp_{"tagger-ports"};
  // Initialised from temp_, so it has to stay declared after it.
  fs::path dir_ = temp_.path();
  PortTable table_;
  std::vector<int> fds_;
};

TEST(PortCodes, ErrnoAndPrinterStatus) {
  struct Case {
    int err, code;
  } cases[] = {
      {ENOENT, code::kDeviceUnavailable}, {ENXIO, code::kDeviceUnavailable},
      {ENODEV, code::kDeviceUnavailable}, {EACCES, code::kDeviceUnavailable},
      {EPERM, code::kDeviceUnavailable},  {EBUSY, code::kDeviceUnavailable},
      {EPIPE, code::kDeviceUnavailable},  {EAGAIN, code::kDeviceTimeout},
      {ENOSPC, code::kOutOfPaper},        {EIO, code::kDeviceFault},
  };
  for (const Case& c : cases) EXPECT_EQ(PortErrorCode(c.err), c.code) << c.err;

  // LP_PERRORP is active low: the bit is set while there is no error. A ready printer therefore
  // shows both bits, and a word lacking either one is a fault.
  const int ready = LP_PSELECD | LP_PERRORP;
  struct Status {
    int word, code;
  } statuses[] = {
      {ready, 0},
      {ready | LP_PBUSY, 0},                   // busy is no fault
      {ready | LP_POUTPA, code::kOutOfPaper},  // paper out
      {LP_PERRORP, code::kDeviceFault},        // off-line
      {LP_PSELECD, code::kDeviceFault},        // error line
      {LP_POUTPA, code::kOutOfPaper},          // paper out wins
  };
  for (const Status& s : statuses) EXPECT_EQ(PrinterStatusCode(s.word), s.code) << s.word;
}

TEST(PortTableTest, FixedTableAndResolve) {
  PortTable linux_table = PortTable::Linux();
  using V = std::vector<std::string>;
  // The USB name stands first, so it is chosen when both devices exist.
  EXPECT_EQ(linux_table.devices.at(Port::kLpt1), (V{"/dev/usb/lp0", "/dev/lp0"}));
  EXPECT_EQ(linux_table.devices.at(Port::kLpt2), (V{"/dev/usb/lp1", "/dev/lp1"}));
  EXPECT_EQ(linux_table.devices.at(Port::kCom1), (V{"/dev/ttyUSB0", "/dev/ttyS0"}));
  EXPECT_EQ(linux_table.devices.at(Port::kCom2), (V{"/dev/ttyUSB1", "/dev/ttyS1"}));
  ASSERT_TRUE(linux_table.is_console);

  TempDir temp{"tagger-ports"};
  fs::path dir = temp.path();
  std::ofstream(dir / "there").put('x');
  PortTable t;
  // Resolve takes the first candidate that exists: "gone" is passed over for "there". When none
  // exists it falls back to the last one, here "gone2", and a port without an entry gives an empty
  // target.
  t.devices = {{Port::kLpt1, {(dir / "gone").string(), (dir / "there").string()}},
               {Port::kLpt2, {(dir / "gone").string(), (dir / "gone2").string()}}};
  EXPECT_EQ(t.Resolve(Port::kLpt1).name, (dir / "there").string());
  EXPECT_EQ(t.Resolve(Port::kLpt2).name, (dir / "gone2").string());
  EXPECT_EQ(t.Resolve(Port::kCom1), PortTarget{});
}

TEST_F(Ports, OpenFailuresAreUnavailable) {
  fs::create_directory(dir_ / "adir");
  std::ofstream(dir_ / "console").put('x');
  PortTable console = table_;
  // The check goes by the end of the path, so an ordinary file can play the console. It sits in a
  // copy of the table, leaving the other opens here unaffected.
  console.is_console = [](const std::string& p) { return p.ends_with("console"); };
  PortDevice d;
  EXPECT_EQ(d.Open(PortTarget::Parse(Fifo()), table_),
            code::kDeviceUnavailable);  // FIFO without reader: ENXIO
  EXPECT_EQ(d.Open(PortTarget::Parse((dir_ / "missing").string()), table_),
            code::kDeviceUnavailable);
  EXPECT_EQ(d.Open(PortTarget::Parse((dir_ / "adir").string()), table_), code::kDeviceUnavailable);
  EXPECT_EQ(d.Open(PortTarget::Parse(""), table_), code::kDeviceUnavailable);
  EXPECT_EQ(d.Open(PortTarget::Parse((dir_ / "console").string()), console),
            code::kDeviceUnavailable);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(fs::file_size(dir_ / "console"), 1u);  // never opened for writing
}

TEST_F(Ports, PlainFileReceivesBytesUnchanged) {
  std::string path = (dir_ / "lpt1").string();
  // The file has to exist beforehand, as opening a missing path is refused as unavailable.
  std::ofstream(path).flush();
  PortDevice d;
  ASSERT_EQ(d.Open(PortTarget::Parse(path), table_), 0);
  EXPECT_EQ(d.kind(), PortDevice::Kind::kFile);
  // The explicit length of 11 keeps the bytes after the embedded NUL. The literal is split because
  // A, B and C are hex digits and would otherwise be read as part of the \x0e escape.
  std::string bytes(
      "\x1b\x0e"
      "ABC\x1b\x0f\0\xff\r\n",
      11);
  std::size_t sent = 0;
  EXPECT_EQ(d.Write(bytes, &sent, table_), 0);
  EXPECT_EQ(sent, bytes.size());
  d.Close();
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(Ports, PlainFileKeepsWhatItGotBeforeAReopen) {
  std::string path = (dir_ / "lpt1").string();
  std::ofstream(path) << "earlier\r\n";
  PortDevice d;
  // Each pass opens the file anew, so truncating on open, or writing from offset 0, would lose the
  // earlier text.
  for (const char* line : {"one\r\n", "two\r\n"}) {
    ASSERT_EQ(d.Open(PortTarget::Parse(path), table_), 0);
    std::size_t sent = 0;
    EXPECT_EQ(d.Write(line, &sent, table_), 0);
    d.Close();
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier\r\none\r\ntwo\r\n");
}

TEST_F(Ports, OwnTerminalIsNeverOpened) {
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  // The pseudo-terminal becomes this process's standard error for a moment.
  const int saved = ::dup(2);
  ASSERT_EQ(::dup2(slave, 2), 2);
  EXPECT_TRUE(IsOwnTerminal(name));
  PortDevice d;
  // The result is held in a variable and checked once standard error is restored.
  const int c = d.Open(PortTarget::Parse(name), table_);
  ::dup2(saved, 2);
  ::close(saved);
  EXPECT_EQ(c, code::kDeviceUnavailable);
  EXPECT_FALSE(d.IsOpen());
  termios after{};
  // Serial set-up clears ICANON and ECHO, so unchanged local flags show that the refused open left
  // the user's terminal alone.
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);  // no serial settings given
  // This also holds in a run without a controlling terminal, where opening /dev/tty fails with
  // ENXIO.
  EXPECT_EQ(d.Open(PortTarget::Parse("/dev/tty"), table_), code::kDeviceUnavailable);
  EXPECT_FALSE(IsOwnTerminal(name));  // once it is not ours any more
  ::close(slave);
  ::close(master);
}

TEST_F(Ports, StalledFifoTimesOutAndRetrySendsTheRest) {
  std::string path = Fifo();
  // The reader must exist before the device opens, or that open gives ENXIO. O_NONBLOCK lets this
  // open return without waiting for a writer.
  int reader = Keep(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  // The kernel may round the requested size up to a whole page, so the real capacity is read back.
  // With 4096 bytes the line is 5096 long: the first write sends 4096 and stalls, the second sends
  // the remaining 1000.
  long room = ::fcntl(reader, F_GETPIPE_SZ);
  PortDevice d;
  ASSERT_EQ(d.Open(PortTarget::Parse(path), table_), 0);
  EXPECT_EQ(d.kind(), PortDevice::Kind::kFifo);
  std::string line(room + 1000, 'L');
  std::size_t sent = 0;
  EXPECT_EQ(d.Write(line, &sent, table_), code::kDeviceTimeout);
  EXPECT_EQ(sent, static_cast<std::size_t>(room));
  EXPECT_TRUE(d.IsOpen());
  std::string got = Drain(reader);
  // The same sent count goes in again: it is the offset at which the write resumes, and resetting
  // it would print the start twice.
  EXPECT_EQ(d.Write(line, &sent, table_), 0);
  got += Drain(reader);
  EXPECT_EQ(got, line);  // whole, and nothing twice
}

TEST_F(Ports, ReaderGoneClosesTheDevice) {
  std::string path = Fifo();
  // Not passed to Keep, because the test closes it to make the reader vanish.
  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  PortDevice d;
  ASSERT_EQ(d.Open(PortTarget::Parse(path), table_), 0);
  ::close(reader);
  std::size_t sent = 0;
  EXPECT_EQ(d.Write("x\r\n", &sent, table_), code::kDeviceUnavailable);  // EPIPE
  EXPECT_FALSE(d.IsOpen());
}

TEST_F(Ports, PseudoTerminalIsSetUpAsSerialPrinter) {
  int master, slave;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  Keep(master);
  Keep(slave);
  PortDevice d;
  ASSERT_EQ(d.Open(PortTarget::Parse(name), table_), 0);
  EXPECT_EQ(d.kind(), PortDevice::Kind::kSerial);
  termios tio{};
  ASSERT_EQ(::tcgetattr(slave, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), B9600);
  EXPECT_EQ(::cfgetispeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  // CLOCAL ignores the modem control lines, CREAD enables the receiver and CRTSCTS turns on
  // hardware flow control.
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | CRTSCTS),
            static_cast<tcflag_t>(CLOCAL | CREAD | CRTSCTS));
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);  // LF is not turned into CR LF
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

  // Bytes a terminal driver could alter or act on. With output processing on, the bare LF would
  // arrive as CR LF and the comparison would fail.
  std::string bytes("Name\x1b\x12\n\r\n\x7f", 10);
  std::size_t sent = 0;
  EXPECT_EQ(d.Write(bytes, &sent, table_), 0);
  std::string got;
  char buf[64];
  // One read may return just part of what was written, so the pieces are gathered until all 10
  // bytes are there.
  while (got.size() < bytes.size()) {
    ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, n);
  }
  EXPECT_EQ(got, bytes);
}

TEST_F(Ports, HungUpPseudoTerminalClosesTheDevice) {
  int master, slave;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  PortDevice d;
  ASSERT_EQ(d.Open(PortTarget::Parse(name), table_), 0);
  ::close(slave);
  ::close(master);
  std::size_t sent = 0;
  // Writing to a hung-up terminal fails with EIO, which PortErrorCode alone maps to kDeviceFault;
  // a hang-up is expected to count as an unavailable device instead.
  EXPECT_EQ(d.Write("x\r\n", &sent, table_), code::kDeviceUnavailable);
  EXPECT_FALSE(d.IsOpen());
}

// The played printer the fault tests use takes no byte while its word says a
// fault, as a real printer does.
TEST_F(Ports, PlayedPrinterStatusStopsTheLineBeforeAnyByte) {
  std::string path = (dir_ / "lpt1").string();
  std::ofstream(path).flush();
  std::optional<int> status;
  // The status is captured by reference, so assigning to it changes what the device sees at the
  // next write.
  testing::PlayedStatusDevice d([&] { return status; });
  ASSERT_EQ(d.Open(PortTarget::Parse(path), table_), 0);
  std::size_t sent = 0;
  status = LP_PSELECD | LP_PERRORP | LP_POUTPA;
  EXPECT_EQ(d.Write("line\r\n", &sent, table_), code::kOutOfPaper);
  status = LP_PERRORP;
  EXPECT_EQ(d.Write("line\r\n", &sent, table_), code::kDeviceFault);
  EXPECT_EQ(sent, 0u);
  EXPECT_EQ(fs::file_size(path), 0u);
  status = std::nullopt;  // no word: nothing known against the printer
  // The count is still 0 after the two refusals, so this write sends the line from its first byte:
  // "line" plus CR LF makes the 6 bytes checked below.
  EXPECT_EQ(d.Write("line\r\n", &sent, table_), 0);
  EXPECT_EQ(fs::file_size(path), 6u);
}

}  // namespace
}  // namespace tagger
