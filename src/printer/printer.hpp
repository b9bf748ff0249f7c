// SPDX-License-Identifier: MIT
// The printer port, channel 2: every printed line goes out here. Every failing
// operation hands its code to the failure sink and retries or skips as told;
// none reports a failure to its caller. Beside the port it keeps the label
// program's own rules about the stock: every label that starts takes exactly
// its lines (LabelStock), and a batch run's output is held for large writes
// (HeldOutput). Those stay behind this class, so what prints sees only the
// port, a label's scope and a batch run's holding.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "printer/port.hpp"
#include "printer/ports.hpp"
#include "printer/sink.hpp"

namespace tagger {

class Printer {
 public:
  Printer(FailureSink& sink, PortTable ports);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Opens channel 2 on the port's device.
  void OpenPort(Port port);
  // Opens channel 2 on the port unless it is open, reporting nothing: a device
  // that does not open now is opened by the next write, which reports it.
  void ReopenPort(Port port);
  // Sends the bytes and CR LF. A retry after a failure sends only the unsent rest.
  // Whatever is owed to the stock goes out first, in the same write.
  void PrintLine(std::string_view bytes);
  // Sends each line as PrintLine does.
  void PrintLines(std::span<const std::string> lines);
  // What the stock is owed goes now if the printer takes it at once (the
  // program may be ending); the rest stays owed to this device only.
  void Close();
  bool IsOpen() const;
  // The port channel 2 was opened on (kept when its device failed to open);
  // none while it is closed.
  std::optional<Port> PortOpenOn() const;

  // While a label is printed: each label that starts takes exactly `lines`
  // lines on the stock, however its printing ends; `last_line` is what an
  // owed last line carries (the control bytes that end the label's modes).
  // `number` is what the screen shows for the label, for a failure of a held
  // line reported later.
  class Label {
   public:
    Label(Printer& printer, int lines, std::string_view last_line = {}, long number = 0);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

   private:
    Printer& printer_;
  };

  // A batch run: while it lives, printed lines are held and go out in large
  // writes; whatever is still held when it ends is dropped (a run abandoned).
  // `before_failure` runs before a failure of a held line is reported, with
  // the number of the label the line belongs to.
  class BatchHolding {
   public:
    BatchHolding(Printer& printer, std::function<void(long number)> before_failure);
    ~BatchHolding();
    BatchHolding(const BatchHolding&) = delete;
    BatchHolding& operator=(const BatchHolding&) = delete;
    // A label is complete: what is held goes out when there is enough of it.
    void EndOfLabel();
    // Sends whatever is held.
    void Flush();
    // Nothing held: every label printed so far has left the program.
    bool NothingHeld() const;

   private:
    Printer& printer_;
  };

  // Sends whatever a batch run holds (before a failure elsewhere is reported,
  // or before the program leaves its screen).
  void FlushHeld();
  // Said by the sink while it answers for a held line: the batch run is
  // stopped, so the label in progress is finished and nothing of a later label
  // goes out.
  void EndRunAfterLabel();
  // What is owed to the stock now and not sent yet.
  const std::string& Owed() const;

  // One print action (the copies of a label, a batch run, a test label) is one
  // job on a port that leads to a print queue; on a device these do nothing.
  // Ending follows the job until the printer has it; a failure meanwhile goes
  // to the sink, and a retry follows the same job again.
  void BeginJob(std::string_view title);
  // The job begun is a sample label: a printer of sheets prints a whole sheet of it.
  void SampleJob();
  void EndJob();
  // The action was left: the job ends with the whole labels handed over (what
  // the stock is owed goes in first), and is not followed. Reports nothing.
  void AbandonJob();
  // The work was given up while its job, handed over whole, waited at a
  // printer fault: the job is taken back from the queue, unless it completed
  // meanwhile (then it printed, and is said to have).
  PrinterSink::Taken CancelWaitingJob();
  // True when the port leads to a sink with jobs (a print queue): what the
  // spooler has is what counts as printed.
  bool HasJobs() const;
  // A job for the life of an action: ended by End, abandoned when the action
  // is left otherwise.
  class Job {
   public:
    Job(Printer& printer, std::string_view title) : printer_(printer) { printer.BeginJob(title); }
    ~Job() {
      if (!ended_) printer_.AbandonJob();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    // A job whose end is given up (the handler leaves) is abandoned.
    void End() {
      printer_.EndJob();
      ended_ = true;
    }

   private:
    Printer& printer_;
    bool ended_ = false;
  };

  // Runs before the printer port waits for a device that takes no more bytes
  // for now (main brings the screen up to date there).
  void BeforeWaiting(std::function<void()> hook);
  // While a job the spooler has waits with no fault at the printer
  // (PrinterSink::WhileJobWaits).
  void WhileJobWaits(std::function<bool(Millis)> wait, std::function<void()> over);
  // Runs when the printer dropped bytes it had taken (a serial queue flushed
  // on leaving a stalled printer, a FIFO whose reader went away, a print
  // queue's document the spooler never got whole), once they
  // are no longer counted as sent: with the number of the last label that
  // went out whole, or without one when the device could not say how much it
  // dropped (the printer may then be a few lines out of step).
  void AfterDrop(std::function<void(std::optional<long> last_whole)> hook) {
    after_drop_ = std::move(hook);
  }
  PortTable& ports() { return ports_; }

 private:
  struct Channel;
  struct Stock;
  // Runs op until it succeeds (0) or the sink says continue.
  template <typename Op>
  void Attempt(Op op);
  // Channel 2 is asked for on `port`; what the stock owes another printer is
  // forgotten.
  void Take(Port port);
  // What the printer dropped is no longer counted as sent (LabelStock::Unsent);
  // true when the screen was told.
  bool AccountDropped();
  // A batch run holds output and the printer may take it held (the status
  // aside): the channel is open and nothing is owed to the stock.
  bool MayHold();
  // Writes the line now, after what is held; `status` is the printer's,
  // asked already for this line (-1 when not).
  void WriteLine(std::string_view bytes, int status);

  FailureSink& sink_;
  PortTable ports_;
  std::unique_ptr<Channel> port_;
  std::unique_ptr<Stock> stock_;  // after the port, which its held output uses
  std::function<void(std::optional<long>)> after_drop_;
  bool status_due_ = true;  // the printer's status is asked before the next line
};

}  // namespace tagger
