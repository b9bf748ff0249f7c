// SPDX-License-Identifier: MIT
// Page queue benchmark: the program prints a file of business records in a
// label size to a port that leads to TARGET, timed from Enter on the file to
// the menu bar coming back, with its peak memory and processor time and its
// children's (the drawing of the pages runs in a process of its own). Run by
// bench/pages/run.
//   tagger_bench_pages DIR RECORDS SIZE TARGET
// DIR holds BUSINESS.DB, written here (RECORDS 0 prints the one that is
// there); SIZE is 1, 1-1/2 or 2-3/4; TARGET is a port's target as the ports
// file writes it (cups:QUEUE pages ...).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "printer/port_map.hpp"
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
  void Present(const tagger::Screen&) override {}
  std::optional<tagger::Key> ReadKey(std::optional<tagger::TimePoint> deadline) override {
    if (deadline && *deadline <= Steady::now()) return std::nullopt;  // a check, not a wait
    asked.push_back(Steady::now());
    if (keys.empty()) throw Stop{};
    tagger::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  // The program's own pauses are for the eye: not slept.
  void SleepUntil(tagger::TimePoint) override {}
  void Beep() override {}
  tagger::Millis InputCheckInterval() const override { return tagger::Millis(10); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s DIR RECORDS SIZE TARGET\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1], size = argv[3];
  const long n = std::atol(argv[2]);
  if (n > 0) {
    std::ofstream db(dir + "/BUSINESS.DB", std::ios::binary);
    for (long i = 0; i < n; ++i)
      db << "\"Nowhere Widgets " << i << "\",\"" << (i % 2 ? "" : "Pat Example") << "\",\"" << i
         << " Imaginary Lane\",\"" << (i % 3 ? "" : "Suite 100") << "\",\"Springdale\",\"ZZ\",\""
         << 10000 + i % 90000 << "\"\r\n";
  }
  tagger::PortTable ports = tagger::PortTable::AllTo(dir + "/unused.prn");
  ports.devices[tagger::Port::kLpt1] = {argv[4]};
  // The label sizes as the program draws them on a page queue.
  ports.label_pages = tagger::ProgramPorts(tagger::PortMap{}).label_pages;

  tagger::Screen screen;
  tagger::SteadyClock clock;
  BenchTerminal term;
  using namespace tagger::key;
  // Start-up: accept the port, printer ready, the size (Esc keeps 1 Inch);
  // Print File, Enter on Business; then Esc from the Print File menu.
  term.keys = {kEsc, kEnter};
  if (size == "1-1/2") term.keys.insert(term.keys.end(), {'b', kEnter});
  if (size == "2-3/4") term.keys.insert(term.keys.end(), {'c', kEnter});
  if (size == "1") term.keys.push_back(kEsc);
  const std::size_t enter_on_file = term.keys.size() + 2;
  term.keys.insert(term.keys.end(), {'p', kEnter, kEnter, kEsc});
  try {
    tagger::RunProgram(screen, term, clock, ports, dir);
  } catch (const Stop&) {
  }
  if (term.asked.size() <= enter_on_file + 1) {
    std::fprintf(stderr, "the run did not come back to the menu\n");
    return 1;
  }
  const double secs =
      std::chrono::duration<double>(term.asked[enter_on_file + 1] - term.asked[enter_on_file])
          .count();
  rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  auto cpu = [](const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  std::printf(
      "tagger_seconds %.4f\npeak_rss_kb %ld\nchildren_peak_rss_kb %ld\ncpu_seconds %.4f\n"
      "children_cpu_seconds %.4f\n",
      secs, self.ru_maxrss, children.ru_maxrss, cpu(self), cpu(children));
  return 0;
}
