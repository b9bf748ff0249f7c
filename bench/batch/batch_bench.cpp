// SPDX-License-Identifier: MIT
// Batch-run benchmark: the program prints a file of business records in
// "2-3/4 Inch" to a FIFO drained by cat, timed from Enter on the file to the
// menu bar coming back. Run by bench/batch/run, which times cat and awk on the
// same sink beside it.
//   tagger_bench_batch DIR RECORDS [TARGET]   (DIR holds BUSINESS.DB, written here;
//   RECORDS 0 prints the BUSINESS.DB that is there, so a whole-process time
//   is the run's alone)
// With TARGET (a path, or cups:QUEUE) LPT1 leads there instead of the FIFO, and
// the time runs until the job is printed (bench/cups/run). With
// TAGGER_BENCH_USB=1 a path TARGET stands for a USB printer (fstat says usblp's
// major, LPGETSTATUS answers ready), and the status reads are counted.
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/sys_calls.hpp"
#include "shell/command_line.hpp"
#include "shell/shell.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace {

using Steady = std::chrono::steady_clock;

struct Stop {};

// Keys in order, with the time each one was asked for; real time.
class BenchTerminal final : public tagger::Terminal {
 public:
  std::deque<tagger::Key> keys;
  std::vector<Steady::time_point> asked;
  long presents = 0;
  void Present(const tagger::Screen&) override { ++presents; }
  std::optional<tagger::Key> ReadKey(std::optional<tagger::TimePoint> deadline) override {
    if (deadline && *deadline <= Steady::now()) return std::nullopt;  // a check, not a wait
    asked.push_back(Steady::now());
    if (keys.empty()) throw Stop{};
    tagger::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  // The program's own pauses (its start-up screens, the one after a run) are
  // for the eye: not slept, so a whole-process time is the program's work.
  void SleepUntil(tagger::TimePoint) override {}
  void Beep() override {}
  // As the real terminal: a look for typed keys costs a system call there.
  tagger::Millis InputCheckInterval() const override { return tagger::Millis(10); }
};

// A USB printer modelled on the port's file: what a usblp port costs in
// status reads (each a USB control transfer), counted.
class UsbPrinterModel final : public tagger::sys::Calls {
 public:
  explicit UsbPrinterModel(std::string path) : path_(std::move(path)) {}
  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = tagger::sys::Calls::Open(path, flags, mode);
    if (fd >= 0 && path_ == path) port_ = fd;
    return fd;
  }
  int Fstat(int fd, struct stat* st) override {
    const int r = tagger::sys::Calls::Fstat(fd, st);
    if (r == 0 && fd == port_) {
      st->st_mode = S_IFCHR | 0660;
      st->st_rdev = makedev(180, 0);
    }
    return r;
  }
  int IoctlCount(int fd, unsigned long request, int* count) override {
    if (fd != port_ || request != LPGETSTATUS)
      return tagger::sys::Calls::IoctlCount(fd, request, count);
    ++status_reads;
    *count = LP_PSELECD | LP_PERRORP;
    return 0;
  }
  long status_reads = 0;

 private:
  std::string path_;
  int port_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR RECORDS [TARGET]\n", argv[0]);
    return 2;
  }
  tagger::sys::IgnoreBrokenPipes();  // as the program's main does
  const auto began = Steady::now();
  std::string dir = argv[1];
  long n = std::atol(argv[2]);
  if (n > 0) {
    std::ofstream db(dir + "/BUSINESS.DB", std::ios::binary);
    for (long i = 0; i < n; ++i) {
      // Every other record lacks the attention line, every third the second address line.
      db << "\"Nowhere Widgets " << i << "\",\"" << (i % 2 ? "" : "Pat Example") << "\",\"" << i
         << " Imaginary Lane\",\"" << (i % 3 ? "" : "Suite 100") << "\",\"Springdale\",\"ZZ\",\""
         << 10000 + i % 90000 << "\"\r\n";
    }
  }
  std::string fifo = dir + "/printer.fifo";
  pid_t drain = -1;
  int probe = -1;
  tagger::PortTable ports = tagger::PortTable::AllTo(fifo);
  std::unique_ptr<UsbPrinterModel> usb;
  // A queue that gets pages draws the program's label sizes.
  ports.label_pages = tagger::ProgramPorts({}).label_pages;
  if (argc > 3) {
    ports.devices[tagger::Port::kLpt1] = {argv[3]};
    if (const char* model = std::getenv("TAGGER_BENCH_USB"); model && std::string(model) == "1") {
      usb = std::make_unique<UsbPrinterModel>(argv[3]);
      tagger::sys::Install(usb.get());
    }
  } else {
    ::mkfifo(fifo.c_str(), 0600);
    drain = ::fork();
    if (drain == 0) {
      int in = ::open(fifo.c_str(), O_RDONLY);
      int out = ::open((dir + "/printed.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::execlp("cat", "cat", nullptr);
      _exit(127);
    }
    // Wait for the reader, so the program's open of the port finds it.
    probe = ::open(fifo.c_str(), O_WRONLY);
  }

  tagger::Screen screen;
  tagger::SteadyClock clock;
  BenchTerminal term;
  using namespace tagger::key;
  // Start-up: accept the port, printer ready, choose 2-3/4 Inch; Print File,
  // Enter on Business; then Esc from the Print File menu.
  term.keys = {kEsc, kEnter, 'c', kEnter, 'p', kEnter, kEnter, kEsc};
  try {
    tagger::RunProgram(screen, term, clock, ports, dir);
  } catch (const Stop&) {
  }
  if (usb) tagger::sys::Install(nullptr);
  if (drain > 0) {
    ::close(probe);
    int status;
    ::waitpid(drain, &status, 0);
  }
  // asked[6] is the wait that took Enter on Business; asked[7] the next wait.
  if (term.asked.size() < 8) {
    std::fprintf(stderr, "the run did not come back to the menu\n");
    return 1;
  }
  double secs = std::chrono::duration<double>(term.asked[7] - term.asked[6]).count();
  struct rusage ru;
  ::getrusage(RUSAGE_SELF, &ru);
  // Before Enter on the file (start-up, the menus) and after the menu came
  // back (the job followed, the program leaving), for a whole-process time.
  const double before = std::chrono::duration<double>(term.asked[6] - began).count();
  const double after = std::chrono::duration<double>(Steady::now() - term.asked[7]).count();
  std::printf(
      "tagger_seconds %.4f\nbefore_seconds %.4f\nafter_seconds %.4f\npresents %ld\n"
      "peak_rss_kb %ld\n",
      secs, before, after, term.presents, ru.ru_maxrss);
  if (usb) std::printf("status_reads %ld\n", usb->status_reads);
  return 0;
}
