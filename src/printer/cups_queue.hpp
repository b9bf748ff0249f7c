// SPDX-License-Identifier: MIT
// A print queue of the system's spooler (CUPS) as the sink of a printer port.
// Each print action is one raw job (application/vnd.cups-raw: no filters), so
// the printer gets exactly the bytes a device on the port would get. Until the
// spooler has taken the job, only whether it can take one counts:
//   a missing queue, one that rejects jobs, a server that does not answer
//                                      device unavailable
//   a server that stops answering while a job is written
//                                      device time-out
// A job is submitted whatever reasons the printer still shows (a cancelled
// job's backend may have left one behind); once the spooler has it, the
// printer's state is asked while the job waits, and told as a device's:
//   media-empty, media-needed          out of paper
//   offline-report, a stopped queue,   off-line (a device fault)
//   any other -error reason
// A job that waits with no fault (a slow printer, other jobs first, a held
// job) is followed for as long as the user wants, never taken for a printer
// that is not there. The bytes of an action's job are kept until the spooler
// has it: a document lost with the server goes again in a new one.
// The server is the one libcups names (CUPS_SERVER, client.conf, else the
// system's socket); it is given a second and a half to answer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printer/page_stock.hpp"
#include "printer/sink.hpp"

typedef struct _http_s http_t;  // NOLINT: libcups' own declarations
typedef struct _ipp_s ipp_t;    // NOLINT

namespace tagger {

// What a port leading to a queue is marked with while libcups cannot be
// loaded: in --help and under the Device Out box.
inline constexpr std::string_view kNeedsCups = "needs libcups2 (apt install libcups2)";
// True when libcups (libcups.so.2) cannot be loaded, so no queue can be reached.
bool CupsLibraryMissing();
// Makes the library be looked for under another name; before it is first
// loaded (a test's stand-in for a machine without it).
void LookForCupsAs(const char* soname);

// A printer-state-reasons keyword as a failure code, 0 for one that is no
// fault: what the printer reports, not what it warns of ("-warning").
Failure QueueReasonCode(std::string_view reason);

// What a queue says of itself when asked once: whether the server answered and
// has it, whether it has a driver (a make and model other than "Local Raw
// Printer", a PPD, an IPP Everywhere queue) and the media it lists, with
// their margins where it gives them.
struct QueueFacts {
  bool answered = false;
  bool has_driver = false;
  std::vector<Media> media;
};
QueueFacts AskQueueFacts(const std::string& name);

class CupsQueue final : public PrinterSink {
 public:
  CupsQueue();
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;
  ~CupsQueue() override;

  // `target` is a queue. Unavailable when the server does not answer, the
  // queue is not there or it rejects jobs.
  Failure Open(const PortTarget& target, const PortTable& table) override;
  // The bytes go into the job of the action in progress (one is begun when
  // none is); *sent counts what the spooler took.
  Failure Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                bool check_status = true) override;
  std::size_t WriteNow(std::string_view bytes) override;
  Failure StatusCode(const PortTable& table) override;
  // Ends the job in progress as AbandonJob does, then lets go of the server.
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool Serves(const PortTarget& target) const override { return target.IsQueue(); }
  bool TakesLargeWrites() const override { return true; }

  void BeginJob(std::string_view title) override;
  // After the document is closed (a lost one is sent again first), the job is
  // followed until the spooler says it is completed. A fault the printer shows
  // while the job waits is reported (a retry follows the same job again); a
  // job that waits with no fault is shown as waiting (WhileJobWaits) until it
  // completes or the user stops waiting, which leaves it to the spooler.
  // Without anyone to show it to, it is left to the spooler after the stall
  // time-out.
  Failure EndJob(const PortTable& table) override;
  // A document that was lost and not sent again is dropped (TakeDropped).
  void AbandonJob() override;
  // Cancels the job EndJob was following when it reported a fault, unless it
  // completed meanwhile.
  Taken CancelWaitingJob(const PortTable& table) override;
  bool HasJobs() const override { return true; }

  // Bytes of a job the spooler never got whole (the server went away, or
  // refused the request at its end, and the job was not sent again), since
  // this was last asked: none of them is printed. A drop is always the whole
  // job since it began.
  Dropped TakeDropped() override { return {.whole_job = std::exchange(dropped_, 0) > 0}; }
  bool HasDropped() const override { return dropped_ > 0; }
  // A queue loses a job whole.
  bool MayDrop() const override { return true; }
  bool HoldsLostDocument() const override { return lost_; }
  // A job lost is dropped at once, and said to be.
  // Its document is streamed (a batch run, whose labels are held and handed
  // over in large pieces).
  void KeepNothing() override {
    StopKeeping();
    streams_ = true;
  }

  // What the next jobs' documents are (a MIME type) and the media they print
  // on ("" for the queue's own); a raw document, by default.
  void SetDocument(std::string format, std::string media);
  // The open document is given up unsent (its bytes are dropped, the whole
  // job), as when the server went away: nothing of it is printed.
  void LoseDocument();

  // The job last submitted or being written (0 for none), for tests.
  int job_id() const { return job_id_; }

 private:
  // The printer's state as a code. Before the spooler has the job, only
  // whether it takes jobs counts; while it follows one (`following`), only the
  // printer's faults. A server that stops answering while a job is written is
  // a time-out, one that is not there unavailable; the open document is lost
  // then at once (nothing more goes into a connection known to be dead).
  Failure AskPrinter(bool following, const PortTable& table);
  // Asks again when the last answer is older than this, or was a fault.
  static constexpr std::chrono::milliseconds kStatusAge{250};
  Failure StartJob(const PortTable& table);
  // Asks the server on the status connection (libcups makes it again when the
  // server closed it as idle); nullptr when it does not answer.
  ipp_t* Ask(const std::function<ipp_t*()>& request, const PortTable& table);
  // Ends the request; 0 when the spooler has the job whole.
  Failure FinishDocument();
  // Lets go of the job's connection; what the open document holds is lost:
  // kept to go again, or dropped when it is too large to keep.
  void DropJobConnection();
  // Hands bytes to the open document; false when the connection failed.
  bool Send(std::string_view bytes);
  // A document whose bytes are not kept (a batch run's, or one too large to
  // keep) is handed to the spooler by a thread of its own, a piece at a time,
  // while the next labels are made; these are its pieces.
  struct Streamer;
  // Takes bytes for the streamer; false when it failed (the document is lost).
  bool Stream(std::string_view bytes);
  // Waits until the streamer has handed over every piece and stops it; false
  // when one failed.
  bool StopStreaming();
  // The rest of bytes[*sent..] is kept for the new document (the action's job
  // goes on), unless the job is too large to keep; `c` is returned.
  Failure KeepRest(std::string_view bytes, std::size_t* sent, Failure c);
  // The job's bytes are no longer kept (too large, or the job is over).
  void StopKeeping();
  // The job's state (IPP_JSTATE_*), 0 when unknown; false when the server
  // does not answer.
  bool AskJob(const PortTable& table, int* state);

  std::string name_;
  std::string format_;  // "" for raw
  std::string media_;
  bool open_ = false;
  http_t* status_http_ = nullptr;  // asking the state
  http_t* job_http_ = nullptr;     // the document being written
  std::string title_;
  std::string resource_;  // where the job's request went
  int job_id_ = 0;
  bool streaming_ = false;               // a document is open on job_http_
  std::size_t in_document_ = 0;          // bytes written into it
  std::size_t dropped_ = 0;              // bytes of documents that were lost
  std::string kept_;                     // the action's bytes until the spooler has its job
  bool keeping_ = true;                  // kept_ holds all of them (the job is small enough)
  bool lost_ = false;                    // a document was lost: kept_ goes again
  std::vector<std::string> before_job_;  // faults the printer showed before the job
  bool following_ = false;               // job_id_ is submitted and not seen completed yet
  int last_code_ = -1;                   // the last answer of the printer, -1 for none
  std::chrono::steady_clock::time_point asked_at_{};
  // When the request or write under way has waited its time for the server:
  // on the status connection, and on the job's (written by the streamer while
  // it runs).
  std::chrono::steady_clock::time_point answer_by_{};
  std::chrono::steady_clock::time_point job_answer_by_{};
  std::unique_ptr<Streamer> streamer_;
  std::string piece_;     // bytes for the streamer, handed over when full
  bool streams_ = false;  // KeepNothing was said: the document is streamed
  // When a request last waited out its time unanswered.
  std::optional<std::chrono::steady_clock::time_point> timed_out_at_;
};

}  // namespace tagger
