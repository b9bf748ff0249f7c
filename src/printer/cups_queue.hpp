// SPDX-License-Identifier: MIT
// A print queue of the system's spooler (CUPS) as the sink of a printer port.
// Each print action is one raw job (application/vnd.cups-raw: no filters), so
// the printer gets exactly the bytes a device on the port would get. The
// queue's state is asked before a job and, at most a few times a second, while
// it is written, and is told as the codes a device reports:
//   media-empty, media-needed          out of paper
//   offline-report, a stopped queue,   off-line (a device fault)
//   any other -error reason
//   a missing queue, one that rejects jobs, a server that does not answer
//                                      device unavailable
//   a server that stops answering while a job is written
//                                      device time-out
// The server is the one libcups names (CUPS_SERVER, client.conf, else the
// system's socket).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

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
int QueueReasonCode(std::string_view reason);

class CupsQueue final : public PrinterSink {
 public:
  CupsQueue() = default;
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;
  ~CupsQueue() override { Close(); }

  // `target` is "cups:NAME". Unavailable when the server does not answer, the
  // queue is not there or it rejects jobs.
  int Open(const std::string& target, const PortTable& table) override;
  // The bytes go into the job of the action in progress (one is begun when
  // none is); *sent counts what the spooler took.
  int Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
            bool check_status = true) override;
  std::size_t WriteNow(std::string_view bytes) override;
  int StatusCode(const PortTable& table) override;
  // Ends the job in progress as AbandonJob does, then lets go of the server.
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool TakesLargeWrites() const override { return true; }

  void BeginJob(std::string_view title) override;
  // After the document is closed, the job is followed until the spooler says
  // it is completed. A fault the printer shows while the job waits is
  // reported (a retry follows the same job again); a job that makes no
  // progress for the stall time-out is a time-out, and is left to the spooler.
  int EndJob(const PortTable& table) override;
  void AbandonJob() override;
  // Cancels the job EndJob was following when it reported a fault.
  void CancelWaitingJob(const PortTable& table) override;
  bool HasJobs() const override { return true; }

  // Bytes written into a document the spooler never got whole (the server
  // went away, or refused the request at its end), since this was last asked:
  // none of them is printed.
  std::size_t TakeDropped() { return std::exchange(dropped_, 0); }
  bool HasDropped() const { return dropped_ > 0; }

  // The job last submitted or being written (0 for none), for tests.
  int job_id() const { return job_id_; }

 private:
  // The printer's state as a code; `in_job` tells a server that stops
  // answering while a job is written (a time-out) from one that is not there.
  int AskPrinter(bool in_job, const PortTable& table);
  // Asks again when the last answer is older than this, or was a fault.
  static constexpr std::chrono::milliseconds kStatusAge{250};
  int StartJob(const PortTable& table);
  // Asks the server on the status connection (libcups makes it again when the
  // server closed it as idle); nullptr when it does not answer.
  ipp_t* Ask(const std::function<ipp_t*()>& request, const PortTable& table);
  // Ends the request; 0 when the spooler has the job whole.
  int FinishDocument();
  // Lets go of the job's connection; what the open document holds is dropped.
  void DropJobConnection();

  std::string name_;
  bool open_ = false;
  http_t* status_http_ = nullptr;  // asking the state
  http_t* job_http_ = nullptr;     // the document being written
  std::string title_;
  std::string resource_;  // where the job's request went
  int job_id_ = 0;
  bool streaming_ = false;       // a document is open on job_http_
  std::size_t in_document_ = 0;  // bytes written into it
  std::size_t dropped_ = 0;      // bytes of documents that were lost
  bool following_ = false;       // job_id_ is submitted and not seen completed yet
  int last_code_ = -1;           // the last answer of the printer, -1 for none
  std::chrono::steady_clock::time_point asked_at_{};
};

}  // namespace tagger
