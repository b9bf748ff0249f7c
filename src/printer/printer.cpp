// SPDX-License-Identifier: MIT
// The printer port: the device behind channel 2, and the label stock and the
// held output it writes for.
#include "printer/printer.hpp"

#include <csignal>
#include <exception>

#include "base/error_codes.hpp"
#include "base/scope_exit.hpp"
#include "printer/held_output.hpp"
#include "printer/label_stock.hpp"

namespace tagger {

// Channel 2, which is also where held output goes.
struct Printer::Channel final : HeldOutput::Outlet {
  Channel(Printer& p, const PortTable& t) : printer(p), table(t) {}
  int Ready() override;
  int Write(std::string_view bytes, std::size_t* sent) override;
  bool TakesLargeWrites() const override;
  bool Settled() override { return printer.AccountDropped(); }
  bool WriteWaited() const override { return device->LastWriteWaited(); }
  // The device of the port asked for, found now: the first of the table's
  // candidates that exists.
  void Resolve() { target = table.Resolve(port); }
  // Opens the sink the port leads to: a print queue or a path (the same device
  // parked is taken up as it stands; another one first lets go of it).
  int Open();
  // The sink dropped bytes it had taken: a device its queue, a print queue a
  // document the spooler never got whole.
  bool HasDropped() const { return device->HasDropped(); }

  Printer& printer;
  const PortTable& table;
  tagger::Port port =
      tagger::Port::kLpt1;   // the port asked for; kept when its device failed to open
  PortTarget target;         // and where it leads, as resolved when it last opened
  PortTarget opened_target;  // where it was last opened
  bool requested = false;
  // The sink of the target last opened (a device until one is), made by the
  // table's sink_for when `from_table`; whether it takes held lines.
  std::unique_ptr<PrinterSink> device = SinkFor(PortTarget{});
  bool from_table = false;
  bool holds = true;
  // Installed on every sink the channel opens.
  std::function<void()> before_waiting;
  std::function<bool(Millis)> job_waits;
  std::function<void()> job_wait_over;
  bool keep_nothing = false;  // a batch run's: a job lost is dropped at once
  std::string job_title;      // the action's job, begun again on a sink opened during it
  bool in_job = false;
  int label_lines = 0;  // the lines of the label in progress, told a sink opened during it
};

// The labels on the stock and the output held for them.
struct Printer::Stock {
  explicit Stock(Channel& port) : held(port, stock) {}
  LabelStock stock;
  HeldOutput held;  // after the stock it uses
};

Printer::Printer(FailureSink& sink, PortTable ports)
    : sink_(sink),
      ports_(std::move(ports)),
      port_(std::make_unique<Channel>(*this, ports_)),
      stock_(std::make_unique<Stock>(*port_)) {
  // A printer FIFO whose reader goes away must give EPIPE, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
}

Printer::~Printer() = default;

template <typename Op>
void Printer::Attempt(Op op) {
  HeldOutput& held = stock_->held;
  for (int retries = 0;; ++retries) {
    int c = op();
    if (c == 0) break;
    // Lines held back went out before this operation was asked for (unless
    // they are being sent now).
    if (held.HeldBytes() > 0) held.Flush();
    if (sink_.Fail(c, retries) == Resolution::kContinue) break;
  }
}

bool Printer::IsOpen() const { return port_->requested; }

std::optional<Port> Printer::PortOpenOn() const {
  if (!port_->requested) return std::nullopt;
  return port_->port;
}

void Printer::Take(Port port) {
  port_->requested = true;
  port_->port = port;
  port_->Resolve();
}

bool Printer::AccountDropped() {
  const PrinterSink::Dropped d = port_->device->TakeDropped();
  if (!d) return false;
  LabelStock& stock = stock_->stock;
  // A print queue loses a job whole: nothing of it since it began printed.
  const SentHistory::Unsent u = d.whole_job   ? stock.UnsentSinceCleared()
                                : d.bytes > 0 ? stock.Unsent(d.bytes)
                                              : SentHistory::Unsent{};
  if (!after_drop_) return false;
  if (d.unknown || u.beyond)
    after_drop_(std::nullopt);
  else if (u.cut_label != 0 || u.first_lost != 0)
    after_drop_(u.last_whole);
  else
    return false;
  return true;
}

void Printer::OpenPort(Port port) {
  bool checked = false;
  Attempt([&] {
    if (!checked) {
      if (port_->requested) return static_cast<int>(code::kFileAlreadyOpen);
      checked = true;
    }
    Take(port);
    return port_->Open();
  });
}

void Printer::ReopenPort(Port port) {
  if (port_->requested) return;
  Take(port);
  port_->Open();  // else the next write tries again
}

bool Printer::MayHold() {
  const Channel& port = *port_;
  return stock_->held.holding() && port.holds && port.requested && port.device->IsOpen() &&
         stock_->stock.NothingOwed();
}

void Printer::PrintLine(std::string_view bytes) {
  LabelStock& stock = stock_->stock;
  if (!stock.PlaceLine()) return;  // the run stopped before this label
  // The printer's status is asked once a label (before its first line), and
  // again after a failure; a line outside any label asks for itself.
  if (!stock.label_open_) status_due_ = true;
  int status = -1;  // asked already, when holding
  if (MayHold()) {
    status = status_due_ ? port_->device->StatusCode(ports_) : 0;
    if (status == 0) {
      status_due_ = false;
      stock_->held.Keep(bytes, sink_.InForce());
      return;
    }
  }
  WriteLine(bytes, status);
}

void Printer::PrintLines(std::span<const std::string> lines) {
  LabelStock& stock = stock_->stock;
  // Within a label of a run that holds its output, what PrintLine checks for
  // each line is checked once for all of them.
  if (lines.empty() || !stock.label_open_ || stock.Discarding() || !MayHold()) {
    for (const std::string& line : lines) PrintLine(line);
    return;
  }
  const int status = status_due_ ? port_->device->StatusCode(ports_) : 0;
  if (status != 0) {
    // The printer is at fault: the first line meets it, the rest go one by one.
    stock.PlaceLine();
    WriteLine(lines.front(), status);
    for (const std::string& line : lines.subspan(1)) PrintLine(line);
    return;
  }
  status_due_ = false;
  stock.label_placed_ += static_cast<int>(lines.size());
  stock_->held.Keep(lines, sink_.InForce());
}

void Printer::WriteLine(std::string_view bytes, int status) {
  LabelStock& stock = stock_->stock;
  HeldOutput& held = stock_->held;
  Channel& port = *port_;
  // A printer at fault, or owed bytes: what is held goes first, then this line.
  if (held.HeldBytes() > 0) held.Flush();
  if (stock.Discarding()) return;
  const std::string& line = stock.Compose(bytes);
  std::size_t sent = 0;
  bool settled = false;
  // However the write ends (done, skipped, or left by the failure sink's
  // exception), what went out is noted on the stock once, and then what the
  // device dropped meanwhile.
  const int unwinding = std::uncaught_exceptions();
  ScopeExit settle([&] {
    if (std::uncaught_exceptions() > unwinding) status_due_ = true;
    if (!settled) stock.Settle(sent);
    AccountDropped();
  });
  Attempt([&] {
    if (int c = port.Ready()) {
      status_due_ = true;
      return c;
    }
    if (status > 0) {
      const int known = status;
      status = -1;
      status_due_ = true;
      return known;
    }
    const int c = port.device->Write(line, &sent, ports_, status_due_ && status < 0);
    status_due_ = c != 0;
    if (c != 0 && port.HasDropped()) {
      // The device went away with bytes it had taken: this line is settled
      // as it stands (its rest is owed), then what was dropped is not
      // counted as sent. A retry has nothing more of it to send.
      stock.Settle(sent);
      AccountDropped();
      sent = line.size();
      settled = true;
    }
    return c;
  });
}

int Printer::Channel::Ready() {
  if (!requested) return code::kBadFileNumber;
  // The device could not be opened before (or went away): try again, so a
  // printer plugged in later just works. Failing, it is unavailable.
  if (!device->IsOpen()) {
    Resolve();
    return Open();
  }
  return 0;
}

int Printer::Channel::Open() {
  int c;
  if (device->ParkedOn(target)) {
    c = device->Open(target, table);
  } else {
    device->Close();
    const bool dropped = device->HasDropped();
    printer.AccountDropped();
    LabelStock& stock = printer.stock_->stock;
    // Places a dropped label still owes its printer are not known for sure
    // when another printer is chosen: the user is told.
    if (dropped && !stock.Owed().empty() && target != opened_target && printer.after_drop_)
      printer.after_drop_(std::nullopt);
    // Another printer has stock of its own; what this one is owed waits for it.
    stock.SwitchDevice(opened_target.Text(), target.Text());
    if (!device->Serves(target) || from_table != static_cast<bool>(table.sink_for)) {
      from_table = static_cast<bool>(table.sink_for);
      device = from_table ? table.sink_for(target) : SinkFor(target);
      holds = device->TakesHeldLines();
      device->BeforeWaiting(before_waiting);
      device->WhileJobWaits(job_waits, job_wait_over);
      if (keep_nothing) device->KeepNothing();
    }
    c = device->Open(target, table);
    stock.RememberSent(c == 0 && device->MayDrop());
    opened_target = target;
  }
  if (c == 0) device->LabelLines(label_lines);
  if (c == 0 && in_job) device->BeginJob(job_title);
  return c;
}

int Printer::Channel::Write(std::string_view bytes, std::size_t* sent) {
  return device->Write(bytes, sent, table, /*check_status=*/false);
}

bool Printer::Channel::TakesLargeWrites() const { return device->TakesLargeWrites(); }

void Printer::BeginJob(std::string_view title) {
  port_->job_title = std::string(title);
  port_->in_job = true;
  port_->device->BeginJob(title);
  AccountDropped();
  // What a job's bytes were is remembered from its start: a job the spooler
  // loses is lost whole.
  if (port_->device->HasJobs() && port_->device->IsOpen()) stock_->stock.RememberSent(true);
}

void Printer::SampleJob() { port_->device->SampleJob(); }

void Printer::EndJob() {
  FlushHeld();
  port_->in_job = false;
  if (!port_->requested || !port_->device->IsOpen()) return;
  HeldOutput& held = stock_->held;
  // A document lost with the server is sent again while the handler lets the
  // work go on (it gives the work up after its last box); a bound keeps a
  // handler that never does from asking for ever: after its fourth box the
  // job is not printed.
  constexpr int kLostDocumentTries = 4;
  for (int retries = 0;; ++retries) {
    const int c = port_->device->EndJob(ports_);
    AccountDropped();  // a document refused or cut off at its end
    if (c == 0) break;
    if (held.HeldBytes() > 0) held.Flush();
    if (sink_.Fail(c, retries) == Resolution::kRetry) continue;
    if (!port_->device->HoldsLostDocument()) break;
    if (retries + 1 >= kLostDocumentTries) {
      port_->device->AbandonJob();  // not printed: Prn says so
      AccountDropped();
      break;
    }
  }
}

void Printer::AbandonJob() {
  port_->in_job = false;
  LabelStock& stock = stock_->stock;
  if (port_->device->HasJobs() && !stock.Owed().empty())
    stock.SentOwed(port_->device->WriteNow(stock.Owed()));
  port_->device->AbandonJob();
  AccountDropped();
}

PrinterSink::Taken Printer::CancelWaitingJob() {
  if (!port_->device->IsOpen()) return PrinterSink::Taken::kNoJob;
  return port_->device->CancelWaitingJob(ports_);
}

bool Printer::HasJobs() const { return port_->requested && port_->device->HasJobs(); }

void Printer::Close() {
  LabelStock& stock = stock_->stock;
  if (!stock.Owed().empty() && port_->device->IsOpen())
    stock.SentOwed(port_->device->WriteNow(stock.Owed()));
  // A stalled serial printer keeps what it queued until it is clear whether
  // the same device comes back.
  port_->device->Park();
  AccountDropped();
  port_->requested = false;
}

Printer::Label::Label(Printer& printer, int lines, std::string_view last_line, long number)
    : printer_(printer) {
  printer.stock_->stock.BeginLabel(lines, last_line, number);
  printer.port_->device->LabelLines(printer.port_->label_lines = lines);
  printer.status_due_ = true;
}

Printer::Label::~Label() { printer_.stock_->stock.CloseLabel(); }

Printer::BatchHolding::BatchHolding(Printer& printer, std::function<void(long)> before_failure)
    : printer_(printer) {
  HeldOutput& held = printer.stock_->held;
  held.Hold();
  held.BeforeFailure(std::move(before_failure));
  // A run ends at a job lost with the scheduler: its Prn says at once that
  // none of it printed, rather than keeping it to send again.
  printer.port_->keep_nothing = true;
  printer.port_->device->KeepNothing();
}

Printer::BatchHolding::~BatchHolding() {
  printer_.port_->keep_nothing = false;
  HeldOutput& held = printer_.stock_->held;
  held.Stop();
  held.BeforeFailure(nullptr);
}

void Printer::BatchHolding::EndOfLabel() { printer_.stock_->held.EndOfLabel(); }

void Printer::BatchHolding::Flush() { printer_.stock_->held.Flush(); }

bool Printer::BatchHolding::NothingHeld() const { return printer_.stock_->held.HeldBytes() == 0; }

void Printer::FlushHeld() {
  HeldOutput& held = stock_->held;
  if (held.HeldBytes() > 0) held.Flush();
}

void Printer::EndRunAfterLabel() { stock_->held.EndRunAfterLabel(); }

const std::string& Printer::Owed() const { return stock_->stock.Owed(); }

void Printer::BeforeWaiting(std::function<void()> hook) {
  port_->before_waiting = std::move(hook);
  port_->device->BeforeWaiting(port_->before_waiting);
}

void Printer::WhileJobWaits(std::function<bool(Millis)> wait, std::function<void()> over) {
  port_->job_waits = std::move(wait);
  port_->job_wait_over = std::move(over);
  port_->device->WhileJobWaits(port_->job_waits, port_->job_wait_over);
}

}  // namespace tagger
