// SPDX-License-Identifier: MIT
#include "errors/error_handler.hpp"

#include "base/scope_exit.hpp"
#include "displays/boxes.hpp"
#include "printer/cups_queue.hpp"
#include "printer/page_queue.hpp"
#include "printer/port_map.hpp"
#include "printer/printer.hpp"
#include "records/record_files.hpp"
#include "terminal/cp437.hpp"

namespace tagger {

// The handler's waits are answered only by keys pressed after its message
// appeared: an Esc typed during a stall must not answer a box it never saw.
void ErrorHandler::WaitForEsc() {
  app_->con.DiscardTypeAhead();
  app_->con.WaitFor(key::kEsc);
}
void ErrorHandler::KeyPause() {
  app_->con.DiscardTypeAhead();
  app_->con.KeyPause(pause::kKeyPause);
}

void ErrorHandler::PromptMessage(std::string_view text) {
  Write(app_->scr, 12, 31, {0, 3}, text);
  Park(app_->scr, 12, 31);
  app_->con.Beep();
}

void ErrorHandler::ErasePrompt() { Blank(app_->scr, 12, 31, 44, {0, 3}); }

void ErrorHandler::BatchMessage(std::string_view text) {
  Write(app_->scr, 17, 31, {0, 7}, text);
  Park(app_->scr, 17, 31);
  app_->con.Beep();
}

void ErrorHandler::BlankStatusFields(bool prn_from_19) {
  Screen& s = app_->scr;
  Blank(s, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
  BlankCount(s, 11, 2, {0, 3});
  if (prn_from_19)
    BlankCount(s, 19, 3, {0, 3});
  else
    BlankCount(s, 20, 2, {0, 3});
}

void ErrorHandler::DeviceOutBox() {
  Screen& s = app_->scr;
  Write(s, 13, 3, {15, 4}, TopBorder(74));
  WriteBytes(s, 14, 3, {15, 4},
             Cp437("│ Device Out: ") + app_->st.PortName.Text() +
                 Cp437(" Not Available.  Press [Esc]  Make Another Selection. │"));
  Blank(s, 14, 77, 2, {0, 0});
  Write(s, 15, 3, {15, 4}, BottomBorder(74));
  Blank(s, 15, 77, 2, {0, 0});
  Blank(s, 16, 4, 75, {0, 0});
  // A queue cannot be reached without libcups, nor get pages without
  // tagger-proof: the bottom row says what to install.
  needs_cups_shown_ = false;
  const auto& targets = app_->printer.ports().devices;
  if (auto it = targets.find(app_->st.PortName.port); it != targets.end()) {
    for (const std::string& target : it->second) {
      // A queue that gets pages cannot be printed on without tagger-proof.
      const PortTarget queue = PortTarget::Parse(target);
      const std::string_view needs = !queue.IsQueue()         ? std::string_view{}
                                     : CupsLibraryMissing()   ? kNeedsCups
                                     : ProofMissingFor(queue) ? kNeedsProof
                                                              : std::string_view{};
      if (needs.empty()) continue;
      std::string note = app_->st.PortName.Text() + " " + target + " " + std::string(needs);
      note.resize(76, ' ');
      Write(s, 25, 3, {15, 1}, note);
      needs_cups_shown_ = true;
      break;
    }
  }
  Park(s, 14, 4);  // inside the box, as every box has it
}

namespace {

// When a row of the message table applies; the first row of a code that
// applies is taken.
enum class When {
  kAlways,
  kInBatch,    // PrintFlag: a batch run prints
  kReviewing,  // ReviewFlag: a session file is shown
  kAfterStop,  // AbortFlag: a batch run was stopped
};

// Where the message goes, and so how it is answered: the prompt line, the
// batch run's line in the label window and the device-out box wait for Esc; a
// red box waits for any key (or its pause).
enum class Place { kPrompt, kBatchLine, kDeviceOut, kRedBox };

// What is put right once the message is answered.
enum class Tidy {
  kPrompt,          // the prompt line is erased
  kBatch,           // the status fields (Prn from column 19) and the lower work area
  kDeviceOut,       // the device-out box's rows
  kLowerAndStatus,  // the lower work area, then the status fields
  kStatus,          // the status fields; the box stays for the menu to clear
  kLowerAndStop,    // the lower work area; the stop mark is cleared
  kReview,          // the File field and the work area; the review is over
  kProgramEnd,      // every channel is closed and the screen cleared
};

// What the failure's channel needs before the wait.
enum class Release { kNone, kRecordFile, kAll };

struct Message {
  int code;
  When when;
  Place place;
  std::string_view text;  // the prompt or batch line's text (UTF-8)
  void (*box)(Screen&);   // the red box
  Release release;
  Tidy tidy;
  bool ends_batch;  // the batch run stops after the label in hand
  ErrorHandler::Ending ending;
};

using Ending = ErrorHandler::Ending;

// clang-format off
constexpr Message kMessages[] = {
    {code::kDeviceTimeout, When::kAlways, Place::kDeviceOut, "", nullptr, Release::kNone, Tidy::kDeviceOut, false, Ending::kContinue},
    {code::kDeviceUnavailable, When::kAlways, Place::kDeviceOut, "", nullptr, Release::kNone, Tidy::kDeviceOut, false, Ending::kContinue},
    {code::kDeviceFault, When::kInBatch, Place::kBatchLine, " Put Printer On-Line/Esc ", nullptr, Release::kNone, Tidy::kBatch, true, Ending::kRetry},
    {code::kDeviceFault, When::kAlways, Place::kPrompt, "Device Fault:Put Printer On-Line/Press [Esc]", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
    {code::kOutOfPaper, When::kInBatch, Place::kBatchLine, "   Out Of Labels / Esc   ", nullptr, Release::kNone, Tidy::kBatch, true, Ending::kRetry},
    {code::kOutOfPaper, When::kAlways, Place::kPrompt, "Out Of Labels: Insert New Labels/Press [Esc]", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
    {code::kInternal, When::kAlways, Place::kPrompt, "Internal Error: Program Stop/Press [Esc]    ", nullptr, Release::kNone, Tidy::kProgramEnd, false, Ending::kEnd},
    {code::kDeviceIo, When::kAlways, Place::kPrompt, "Device I/O:Program Stop/Press [Esc]         ", nullptr, Release::kNone, Tidy::kProgramEnd, false, Ending::kEnd},
    {code::kBadFileNumber, When::kAlways, Place::kRedBox, "", StopPlayingBox, Release::kRecordFile, Tidy::kLowerAndStatus, false, Ending::kRetry},
    {code::kFileNotFound, When::kReviewing, Place::kRedBox, "", ReviewNotFoundBox, Release::kNone, Tidy::kReview, false, Ending::kContinue},
    {code::kFileNotFound, When::kAfterStop, Place::kRedBox, "", NoTempFilesBox, Release::kNone, Tidy::kLowerAndStop, false, Ending::kContinue},
    {code::kFileNotFound, When::kAlways, Place::kRedBox, "", FileNotFoundBox, Release::kNone, Tidy::kStatus, false, Ending::kContinue},
    // As "No Temp Files In Directory": the exit dialog goes on.
    {code::kFilesInUse, When::kAlways, Place::kRedBox, "", TempFilesInUseBox, Release::kNone, Tidy::kLowerAndStop, false, Ending::kContinue},
    {code::kFileAlreadyOpen, When::kAlways, Place::kRedBox, "", FileAlreadyOpenBox, Release::kAll, Tidy::kLowerAndStatus, false, Ending::kRetry},
    {code::kDiskFull, When::kAlways, Place::kPrompt, "Error: Disk Is Full/Press [Esc]             ", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
    {code::kPermissionDenied, When::kAlways, Place::kPrompt, "Error: Disk Is Write Protected/Press [Esc]  ", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
    {code::kDiskNotReady, When::kAlways, Place::kPrompt, "Error: Drive Door Open/No Disk/Press [Esc]  ", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
    {code::kDiskMedia, When::kAlways, Place::kPrompt, "Error: Cannot Write To Disk/Press [Esc]     ", nullptr, Release::kNone, Tidy::kPrompt, false, Ending::kRetry},
};
// clang-format on

bool Applies(When when, const State& st) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kInBatch:
      return st.PrintFlag;
    case When::kReviewing:
      return st.ReviewFlag;
    case When::kAfterStop:
      return st.AbortFlag;
  }
  return false;
}

}  // namespace

ErrorHandler::Ending ErrorHandler::Dispatch(int c) {
  State& st = app_->st;
  Screen& s = app_->scr;
  Printer& printer = app_->printer;
  RecordFiles& files = app_->files;
  const Message* m = nullptr;
  for (const Message& row : kMessages)
    if (row.code == c && Applies(row.when, st)) {
      m = &row;
      break;
    }
  if (!m) Unknown();

  if (m->ends_batch) {
    // The batch run stops: its record file is closed, so its next end-of-file
    // test fails, and no later label goes out.
    files.Close(1);
    printer.EndRunAfterLabel();
    st.AbortFlag = true;
  }
  switch (m->place) {
    case Place::kPrompt:
      PromptMessage(m->text);
      break;
    case Place::kBatchLine:
      BatchMessage(m->text);
      break;
    case Place::kDeviceOut:
      app_->con.Beep();
      DeviceOutBox();
      st.PrintFlag = true;
      break;
    case Place::kRedBox:
      app_->con.Beep();
      m->box(s);
      break;
  }
  if (m->release == Release::kRecordFile) files.Close(1);
  if (m->release == Release::kAll) {
    files.CloseAll();
    printer.Close();
  }
  if (m->place == Place::kRedBox)
    KeyPause();
  else
    WaitForEsc();

  switch (m->tidy) {
    case Tidy::kPrompt:
      ErasePrompt();
      break;
    case Tidy::kBatch:
      BlankStatusFields(true);
      ClearLowerWorkArea(s);
      break;
    case Tidy::kDeviceOut:
      for (int r = 13; r <= 16; ++r) Blank(s, r, 3, 76, {1, 1});
      if (needs_cups_shown_) Blank(s, 25, 3, 76, {1, 1});
      needs_cups_shown_ = false;
      break;
    case Tidy::kLowerAndStatus:
      ClearLowerWorkArea(s);
      BlankStatusFields(false);
      break;
    case Tidy::kStatus:
      BlankStatusFields(false);
      break;
    case Tidy::kLowerAndStop:
      ClearLowerWorkArea(s);
      st.AbortFlag = false;
      break;
    case Tidy::kReview:
      Blank(s, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
      ClearWorkArea(s);
      st.ReviewFlag = false;
      st.ReviewFileName.clear();
      break;
    case Tidy::kProgramEnd:
      s.Color(7, 0);
      files.CloseAll();
      printer.Close();
      s.Cls();
      break;
  }
  return m->ending;
}

Resolution ErrorHandler::Fail(int c, int retries) {
  if (local_) return local_(c);
  if (!trapping_ || handling_) {
    // A failure while the handler runs, or after trapping stopped, ends the program.
    EndProgram();
  }
  ErrorCode = c;
  Ending ending;
  {
    // The handler's "running" mark is cleared however it leaves.
    handling_ = true;
    ScopeExit running([this] { handling_ = false; });
    ending = Dispatch(c);
  }
  // Nor is the question that comes next.
  app_->con.DiscardBeforeNextWait();
  if (ending == Ending::kEnd) throw ProgramEnd{};
  // A batch run that meets a printer that is not there ends at this label,
  // after this one box, even inside a feed or the wide layout: skipping line
  // after line would ask for Esc (and wait out a stall) thousands of times.
  const bool printer_gone = c == code::kDeviceTimeout || c == code::kDeviceUnavailable;
  const bool printer_gone_in_batch = printer_gone && print_file_depth_ > 0;
  if (rule_ == Rule::kPrintFile || printer_gone_in_batch) {
    // Print File and Review are abandoned. Their flags go with them, so later
    // printer faults outside a batch run get the single-label messages, and a
    // missing file later is not taken for a reviewed one; the record file they
    // read is closed, so the next save does not find it open.
    State& st = app_->st;
    app_->files.Close(1);
    app_->files.Close(3);
    st.PrintFlag = false;
    st.ReviewFlag = false;
    st.ReviewFileName.clear();
    throw AbandonPrintFile{ending == Ending::kRetry};
  }
  if (printer_gone && print_file_depth_ == 0 && device_out_left_ > 0 && --device_out_left_ == 0) {
    // The last box a DeviceOutLimit allows: the printer is not coming back.
    if (JobPrintedMeanwhile()) return Resolution::kContinue;
    LeaveForMainMenu();
  }
  if (ending == Ending::kRetry && (c == code::kBadFileNumber || retries >= kRetryLimit)) {
    // Nothing reopens a closed channel while the step is retried, and a printer
    // or disk that stays at fault would ask for Esc for ever: give up the work.
    if (JobPrintedMeanwhile()) return Resolution::kContinue;
    LeaveForMainMenu();
  }
  return ending == Ending::kRetry ? Resolution::kRetry : Resolution::kContinue;
}

FailureSink& ErrorHandler::InForce() {
  return rule_ == Rule::kPrintFile ? static_cast<FailureSink&>(print_file_) : in_place_;
}

Resolution ErrorHandler::UnderRule::Fail(int code, int retries) {
  const Rule saved = h_.rule_;
  h_.rule_ = rule_;
  ScopeExit restore([this, saved] { h_.rule_ = saved; });
  return h_.Fail(code, retries);
}

void ErrorHandler::Tell(std::string_view text) {
  PromptMessage(text);
  WaitForEsc();
  ErasePrompt();
  // The question that comes next is answered by a key pressed after it too.
  app_->con.DiscardBeforeNextWait();
}

bool ErrorHandler::JobPrintedMeanwhile() {
  // Given up, the copies are said not to be printed: a job of them that waits
  // in the queue must not come out once the printer is back. One that
  // completed meanwhile printed: the work is done, and nothing says otherwise.
  // (A batch run's message asks for the printer to be put on-line: its job
  // stays.)
  if (print_file_depth_ > 0) return false;
  return app_->printer.CancelWaitingJob() == PrinterSink::Taken::kPrinted;
}

bool ErrorHandler::JobWaits(Millis wait) {
  Console& con = app_->con;
  if (!job_box_shown_) {
    // What the box covers comes back when it goes.
    for (std::size_t r = 0; r < under_job_box_.size(); ++r)
      for (std::size_t c = 0; c < under_job_box_[r].size(); ++c)
        under_job_box_[r][c] =
            app_->scr.At(kJobBoxTop + static_cast<int>(r), static_cast<int>(c) + 1);
    JobWaitsBox();
    job_box_shown_ = true;
    // Only a key pressed once the box stands stops the waiting.
    con.DiscardTypeAhead();
  }
  // F2 and F3 are not served while the job is followed: they would change the
  // port under it.
  const bool f2 = con.TrapOn(key::kF2), f3 = con.TrapOn(key::kF3);
  con.TrapsOff();
  ScopeExit traps([&] {
    con.SetTrap(key::kF2, f2);
    con.SetTrap(key::kF3, f3);
  });
  const TimePoint until = con.clock().Now() + wait;
  for (;;) {
    const std::optional<Key> k = con.WaitKeyUntil(until);
    if (!k) return false;
    if (*k == key::kEsc) return true;
  }
}

void ErrorHandler::JobWaitOver() {
  if (!job_box_shown_) return;
  job_box_shown_ = false;
  Screen& s = app_->scr;
  const int fg = s.Fg(), bg = s.Bg();
  for (std::size_t r = 0; r < under_job_box_.size(); ++r)
    for (std::size_t c = 0; c < under_job_box_[r].size(); ++c) {
      const Cell& cell = under_job_box_[r][c];
      s.Color(cell.fg, cell.bg);
      s.Put(kJobBoxTop + static_cast<int>(r), static_cast<int>(c) + 1,
            std::string(1, static_cast<char>(cell.ch)));
    }
  s.Color(fg, bg);
  app_->con.DiscardBeforeNextWait();
}

void ErrorHandler::JobWaitsBox() {
  // As the device-out box stands, in the same place.
  Screen& s = app_->scr;
  Write(s, 13, 3, {15, 4}, TopBorder(74));
  Write(s, 14, 3, {15, 4},
        "│ Printing: Job Waits In The Queue.  Press [Esc] To Stop Waiting.        │");
  Blank(s, 14, 77, 2, {0, 0});
  Write(s, 15, 3, {15, 4}, BottomBorder(74));
  Blank(s, 15, 77, 2, {0, 0});
  Blank(s, 16, 4, 75, {0, 0});
}

void ErrorHandler::LeaveForMainMenu() {
  // What the abandoned work had open or set must not trouble the main menu: a
  // record file left open would be "already open" at the next save, a closed
  // printer would stop every later label.
  State& st = app_->st;
  app_->files.Close(1);
  app_->files.Close(3);
  st.PrintFlag = false;
  st.AbortFlag = false;
  st.ReviewFlag = false;
  st.ReviewFileName.clear();
  app_->printer.ReopenPort(st.PortName.port);
  if (print_file_depth_ > 0) throw AbandonPrintFile{false};
  throw GivenUp{};
}

void ErrorHandler::Unknown() {
  trapping_ = false;
  Screen& s = app_->scr;
  app_->files.CloseAll();
  app_->printer.Close();
  s.Color(7, 0);
  s.Border(0);
  s.Cls();
  app_->con.Beep();
  s.Print(1, 1, "Error: Unknown Factor Terminated Program");
  app_->con.Pause(pause::kUnknownError);
  EndProgram();
}

void ErrorHandler::Halt() {
  trapping_ = false;
  throw ProgramEnd{};
}

void ErrorHandler::EndProgram() {
  trapping_ = false;
  Screen& s = app_->scr;
  s.Color(7, 0);
  s.Border(0);
  app_->files.CloseAll();
  app_->printer.Close();
  s.Cls();
  throw ProgramEnd{};
}

}  // namespace tagger
