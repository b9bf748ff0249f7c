// SPDX-License-Identifier: MIT
// Where a printer port's bytes go: a device or file (PortDevice) or a print
// queue of the system's spooler (CupsQueue). Every call that can fail returns 0
// or a failure code for the error handler.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "printer/port_target.hpp"

namespace tagger {

struct PortTable;

class PrinterSink;

// The sink that opens `target`: a print queue, or a device or file.
std::unique_ptr<PrinterSink> SinkFor(const PortTarget& target);

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;

  // Opens the target the port table resolved the port to.
  virtual int Open(const PortTarget& target, const PortTable& table) = 0;
  // Sends bytes[*sent..]; advances *sent as bytes are taken, so a retry after a
  // failure sends only the rest. The printer's status is asked first unless
  // `check_status` is false (the caller asked it already for this label).
  virtual int Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                    bool check_status = true) = 0;
  // Sends what goes at once, without waiting, asking or reporting; returns how
  // many bytes went.
  virtual std::size_t WriteNow(std::string_view bytes) = 0;
  // The printer's status as a failure code, 0 when it is ready.
  virtual int StatusCode(const PortTable& table) = 0;
  virtual void Close() = 0;
  // Leaves the channel; a sink that keeps what it queued until it is clear
  // whether the same target comes back (a stalled serial line) stays open, so
  // that opening it again takes it up as it stands (ParkedOn).
  virtual void Park() { Close(); }
  virtual bool ParkedOn(const PortTarget& target) const {
    (void)target;
    return false;
  }
  virtual bool IsOpen() const = 0;
  // Whether this kind of sink is the one for `target` (it can open it).
  virtual bool Serves(const PortTarget& target) const = 0;

  // What the sink dropped of the bytes it had taken, since this was last
  // asked: a count, not known (the driver does not say), or the whole job
  // since it began (a print queue's document the spooler never got whole).
  struct Dropped {
    std::size_t bytes = 0;
    bool unknown = false;
    bool whole_job = false;
    explicit operator bool() const { return bytes > 0 || unknown || whole_job; }
  };
  virtual Dropped TakeDropped() = 0;
  virtual bool HasDropped() const = 0;
  // Whether the sink can drop bytes it has taken (a serial line, a FIFO, a
  // print queue), so what was lately handed over is remembered.
  virtual bool MayDrop() const = 0;
  // A document of the action in progress was lost and is kept to be sent
  // again in a new one.
  virtual bool HoldsLostDocument() const { return false; }
  // The action's bytes are not kept to be sent again (a batch run, which ends
  // at a lost job anyway).
  virtual void KeepNothing() {}
  // Takes large writes at once (a file, a FIFO, a queue), so output may be held
  // and sent in large pieces.
  virtual bool TakesLargeWrites() const = 0;
  // Printed lines may be held back and written together (a label at a time,
  // or in large pieces); a sink that must meet each line as it is printed
  // says no.
  virtual bool TakesHeldLines() const { return true; }
  // The last write had to wait for the device to take its bytes (a printer
  // slower than the program): output is then not held far ahead of it.
  virtual bool LastWriteWaited() const { return false; }
  // Runs once before a write starts to wait (the screen is brought up to date
  // then, so nothing stale shows while the program waits).
  void BeforeWaiting(std::function<void()> hook) { before_waiting_ = std::move(hook); }
  // While a job the spooler took waits in its queue (pending, held or printing,
  // the printer at no fault): `wait` shows so and waits up to the time given
  // for the user to stop waiting (true when they did); `over` takes the
  // showing away again.
  void WhileJobWaits(std::function<bool(Millis)> wait, std::function<void()> over) {
    job_waits_ = std::move(wait);
    job_wait_over_ = std::move(over);
  }

  // What became of a job that was taken back from the queue.
  enum class Taken {
    kNoJob,      // none was waiting (or the spooler could not be asked)
    kCancelled,  // taken out of the queue: it does not print
    kPrinted,    // it had completed: it printed
  };

  // One print action (the copies of a label, a batch run, a test label) is one
  // job for a sink that has jobs; a device has none and ignores these.
  // Begins a job with the given title; the bytes written until it ends are its
  // document.
  virtual void BeginJob(std::string_view title) { (void)title; }
  // Ends the job and follows it until the printer has it, reporting a fault
  // the printer shows meanwhile. A retry after a failure follows the same job
  // again; it never sends its bytes twice.
  virtual int EndJob(const PortTable& table) {
    (void)table;
    return 0;
  }
  // Ends the job without following it: what was handed over is printed, as a
  // device prints what it was sent. Reports nothing (it may run while an
  // exception unwinds).
  virtual void AbandonJob() {}
  // The work a job was for was given up while the job, handed over whole,
  // still waited at a printer fault: it is taken back, so nothing of it comes
  // out later, after the screen said it was not printed.
  // A job that completed meanwhile is not cancelled: it printed.
  virtual Taken CancelWaitingJob(const PortTable& table) {
    (void)table;
    return Taken::kNoJob;
  }
  // True for a sink with jobs.
  virtual bool HasJobs() const { return false; }
  // The job begun holds one sample label (a test label): a sink that lays
  // labels out on sheets fills a sheet with it.
  virtual void SampleJob() {}
  // Each label from now on takes this many lines on the stock (a sink that
  // draws labels as pages learns their size so).
  virtual void LabelLines(int lines) { (void)lines; }

 protected:
  void BeforeWaitingNow() {
    if (before_waiting_) before_waiting_();
  }
  bool ShowsJobWaits() const { return static_cast<bool>(job_waits_); }
  bool JobWaits(Millis wait) { return job_waits_(wait); }
  void JobWaitOver() {
    if (job_wait_over_) job_wait_over_();
  }

 private:
  std::function<void()> before_waiting_;
  std::function<bool(Millis)> job_waits_;
  std::function<void()> job_wait_over_;
};

}  // namespace tagger
