// SPDX-License-Identifier: MIT
// A private CUPS scheduler for the tests: cupsd started on a socket, spool,
// cache and logs all in a temporary directory of its own, with one raw queue
// on the test backend (tests/cups/tagger-test-backend); with the machine's
// filters and drivers beside it, queues with a real driver whose printer is
// that backend too. The machine's own scheduler and its socket are never used:
// CUPS_SERVER and libcups are pointed at this one for as long as it lives.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tagger::testing {

class CupsServer {
 public:
  // The filters and drivers the scheduler runs: none (raw queues only), or
  // the machine's own (/usr/lib/cups/filter and /usr/lib/cups/driver, linked
  // into this scheduler's ServerBin), so that AddQueue's queues run them.
  enum class Filters { kNone, kSystem };

  // Starts the scheduler and makes the queue; ok() says whether it worked.
  explicit CupsServer(std::string queue = "Labels", Filters filters = Filters::kNone);
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool ok() const { return why_.empty(); }
  // Why the scheduler is not there.
  const std::string& why() const { return why_; }
  // Skips the test when there is no scheduler; fails it under CI=true. Use as
  //   if (!server.Usable()) return;
  bool Usable() const;

  const std::string& queue() const { return queue_; }
  std::string target() const { return "cups:" + queue_; }
  std::filesystem::path socket() const { return dir_ / "sock"; }

  // What the printer got from every job done, in order; the jobs done, one
  // "ID TITLE" line each.
  std::string Printed() const;
  std::string Jobs() const;
  int JobCount() const;
  // The printer's state while a job is printed: "media-empty-error",
  // "offline-report", "" for a printer that just stalls. Clear lets the job go.
  void SetState(const std::string& keyword) const;
  void ClearState() const;
  // Every job from now on fails at the printer, and the spooler aborts it
  // (the queue's error policy becomes abort-job).
  void FailJobs() const;
  // Every job from now on takes `seconds` at the printer, reporting nothing
  // (0: none); a state reported is left behind when the backend ends or is
  // killed, as a real backend cancelled mid-job leaves it.
  void SetSlow(int seconds) const;
  void KeepStates() const;
  // The printer's state reasons as the scheduler tells them ("none" for none).
  std::string Reasons() const;
  // Active jobs in the queue.
  int ActiveJobs() const;

  // An administration command run on this scheduler (lpadmin, cupsdisable ...);
  // true when it succeeded.
  bool Admin(const std::string& command) const;
  void Stop() const { Admin("cupsdisable " + queue_); }
  void Resume() const { Admin("cupsenable " + queue_); }
  void Delete() const { Admin("lpadmin -x " + queue_); }
  // Kills the scheduler at once; or stops it answering (SIGSTOP) until Thaw.
  void Kill();
  void Freeze();
  void Thaw();
  // Stops the scheduler as a package upgrade does (SIGTERM, waited for) and
  // starts it again on the same folders: queue and waiting jobs are kept.
  // Stop alone leaves it stopped until Start.
  void Shutdown();
  bool Restart();
  // Waits until the printer reports no state and is not stopped (the backend
  // has seen a state cleared), at most a few seconds.
  void WaitReady() const;
  // Waits until no job is left in the queue (at most a few seconds).
  void WaitIdle() const;

  // A queue with a driver (Filters::kSystem): `model` as lpadmin -m takes it
  // (dymo:0/cups/model/lw450.ppd, drv:///sample.drv/zebra.ppd), `options`
  // further lpadmin words. Its printer is the test backend in a folder of the
  // queue's own. "" when it is made, else what went wrong.
  std::string AddQueue(const std::string& name, const std::string& model,
                       const std::string& options = "") const;
  // Every job the queue's printer got, each whole, in the order of their ids.
  std::vector<std::string> Captured(const std::string& queue) const;
  // Waits until the queue's printer has got `jobs` jobs or the queue has no
  // job left to print, at most `bound`; true when it has them.
  bool WaitCaptured(const std::string& queue, std::size_t jobs,
                    std::chrono::milliseconds bound) const;
  // SetState and ClearState for the printer of a queue made by AddQueue.
  void SetStateOf(const std::string& queue, const std::string& keyword) const;
  void ClearStateOf(const std::string& queue) const;
  // WaitReady for a queue made by AddQueue.
  void WaitReadyOf(const std::string& queue) const;
  // A job sent with the scheduler's own lp: `words` after "lp -d QUEUE".
  bool Lp(const std::string& queue, const std::string& words) const;
  // The scheduler's error log (what the filters said), for a failure message.
  std::string Log() const;
  const std::filesystem::path& folder() const { return dir_; }

 private:
  std::string Start();
  // Runs cupsd on this folder's configuration; "" when it answers.
  std::string Launch();

  std::filesystem::path PrinterOf(const std::string& queue) const;

  std::string queue_;
  Filters filters_;
  TempDir temp_{"tagger-cups"};
  std::filesystem::path dir_ = temp_.path();
  pid_t pid_ = -1;
  std::string why_;
};

}  // namespace tagger::testing
