// SPDX-License-Identifier: MIT
// A print queue with a driver as the sink of a printer port: the printer's
// stream of each print action goes through tagger-proof, which draws every
// label as a page of the queue's media (or lays the labels out on a sheet),
// and its PDF is the action's job, sent as application/pdf with the media it
// is for. The job is sent and followed as a raw queue's is (CupsQueue): the
// same faults, the same boxes, a job lost whole or printed whole. A queue
// without a driver, or one its words say is raw, gets the bytes as they are.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/cups_queue.hpp"
#include "printer/page_stock.hpp"

namespace tagger {

// The package that holds tagger-proof, as --help and the Device Out box name it.
inline constexpr std::string_view kNeedsProof =
    "needs tagger-proof: apt install pinewood-tagger-proof";
// Where tagger-proof is: beside the running program, else in the install's
// bindir; "" when it is in neither.
std::string ProofProgram();
// Makes tagger-proof be looked for at `path` alone (tests).
void LookForProofAt(std::string path);
// True when the last open of a page port `target` was refused for want of
// tagger-proof.
bool ProofMissingFor(const PortTarget& target);

// The argument list tagger-proof is run with for a label of `label` on `media`
// (or on `sheet`, when there is one): --size and --page or --sheet, -o - -.
std::vector<std::string> ProofArguments(const LabelPage& label, const Media& media,
                                        const SheetTemplate* sheet);

class PageQueue final : public PrinterSink {
 public:
  PageQueue() = default;
  PageQueue(const PageQueue&) = delete;
  PageQueue& operator=(const PageQueue&) = delete;
  ~PageQueue() override { Close(); }

  // Opens the queue and learns whether it gets pages and on what; a page port
  // without tagger-proof, or whose media the queue does not list, is
  // unavailable.
  Failure Open(const PortTarget& target, const PortTable& table) override;
  Failure Write(std::string_view bytes, std::size_t* sent, const PortTable& table,
                bool check_status = true) override;
  std::size_t WriteNow(std::string_view bytes) override;
  Failure StatusCode(const PortTable& table) override {
    PassHooks();
    return queue_.StatusCode(table);
  }
  void Close() override;
  bool IsOpen() const override { return queue_.IsOpen(); }
  bool Serves(const PortTarget& target) const override { return target.IsQueue(); }
  bool TakesLargeWrites() const override { return true; }
  void LabelLines(int lines) override { lines_ = lines; }
  // On a sheet, the sample is drawn in every place of one sheet.
  void SampleJob() override { sample_ = true; }

  void BeginJob(std::string_view title) override;
  // The drawing is finished and its last pages sent; then the job is followed
  // as a raw queue's.
  Failure EndJob(const PortTable& table) override;
  void AbandonJob() override;
  Taken CancelWaitingJob(const PortTable& table) override {
    PassHooks();
    return queue_.CancelWaitingJob(table);
  }
  bool HasJobs() const override { return true; }

  Dropped TakeDropped() override;
  bool HasDropped() const override { return lost_ || queue_.HasDropped(); }
  bool MayDrop() const override { return true; }
  bool HoldsLostDocument() const override { return queue_.HoldsLostDocument(); }
  void KeepNothing() override { queue_.KeepNothing(); }

  // Whether the open queue gets pages, and the media of the last job.
  bool pages() const { return pages_; }
  const Media& media() const { return media_; }
  int job_id() const { return queue_.job_id(); }

 private:
  // The waiting hooks this sink was given, handed on to the queue.
  void PassHooks();
  // Starts tagger-proof for the action's job; false when it cannot run.
  bool StartProof(const PortTable& table);
  // Moves bytes to tagger-proof and its pages on, waiting for neither more
  // than it must: `wait` lets a full pipe be waited for. False when it died.
  bool Pump(std::string_view bytes, std::size_t* taken, bool wait);
  // Ends the drawing: its input closed, its last pages read (and handed on
  // as they come when there is a `table`; *forwarded is then the first
  // failure of that), its exit seen. False when it failed (the document is
  // then not whole).
  bool FinishProof(const PortTable* table, Failure* forwarded);
  void StopProof();
  // Hands the pages read so far to the queue's document.
  Failure Forward(const PortTable& table);
  // The proof failed: the job's document is dropped whole.
  void LoseJob();
  // The size of the labels being printed; null when the table has none.
  const LabelPage* Label(const PortTable& table) const;

  CupsQueue queue_;
  const PortTable* table_ = nullptr;  // the one opened with, for a job abandoned
  PortTarget target_;
  QueueWords words_;
  std::vector<Media> offered_;
  bool pages_ = false;
  Media media_;
  int lines_ = 0;
  pid_t proof_ = -1;
  int to_proof_ = -1, from_proof_ = -1;
  bool proof_done_ = false;   // the drawing of this job is finished
  std::string pdf_;           // pages read and not yet in the queue's document
  bool lost_ = false;         // a job's drawing failed: none of it printed
  bool sample_ = false;       // the job is a sample label
  std::string sample_bytes_;  // its bytes, to fill a sheet with
};

}  // namespace tagger
