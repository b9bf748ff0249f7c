#include "errors/error_handler.hpp"

#include "base/scope_exit.hpp"
#include "displays/boxes.hpp"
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
  app_->con.Beep();
}

void ErrorHandler::ErasePrompt() { Blank(app_->scr, 12, 31, 44, {0, 3}); }

void ErrorHandler::BatchMessage(std::string_view text) {
  Write(app_->scr, 17, 31, {0, 7}, text);
  app_->con.Beep();
}

void ErrorHandler::BlankStatusFields(bool prn_from_19) {
  Screen& s = app_->scr;
  Blank(s, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
  Blank(s, status::kRowCounts, 11, 2, {0, 3});
  if (prn_from_19)
    Blank(s, status::kRowCounts, 19, 3, {0, 3});
  else
    Blank(s, status::kRowCounts, 20, 2, {0, 3});
}

void ErrorHandler::DeviceOutBox() {
  Screen& s = app_->scr;
  app_->con.Beep();
  Write(s, 13, 3, {15, 4}, TopBorder(74));
  WriteBytes(s, 14, 3, {15, 4},
             Cp437("│ Device Out: ") + app_->st.PortName.Text() +
                 Cp437(" Not Available.  Press [Esc]  Make Another Selection. │"));
  Blank(s, 14, 77, 2, {0, 0});
  Write(s, 15, 3, {15, 4}, BottomBorder(74));
  Blank(s, 15, 77, 2, {0, 0});
  Blank(s, 16, 4, 75, {0, 0});
  app_->st.PrintFlag = "T";
  WaitForEsc();
  for (int r = 13; r <= 16; ++r) Blank(s, r, 3, 76, {1, 1});
}

ErrorHandler::Ending ErrorHandler::Dispatch(int c) {
  State& st = app_->st;
  Screen& s = app_->scr;
  Printer& printer = app_->printer;
  RecordFiles& files = app_->files;
  switch (c) {
    case code::kDeviceTimeout:
    case code::kDeviceUnavailable:
      DeviceOutBox();
      return Ending::kContinue;
    case code::kDeviceFault:
      if (st.PrintFlag == "T") {
        // The batch run stops: its record file is closed, so its next end-of-file
        // test fails, and no later label goes out.
        files.Close(1);
        printer.EndRunAfterLabel();
        st.AbortFlag = "T";
        BatchMessage(" Put Printer On-Line/Esc ");
        WaitForEsc();
        BlankStatusFields(true);
        ClearLowerWorkArea(s);
        st.PrintFlag = "T";
      } else {
        PromptMessage("Device Fault:Put Printer On-Line/Press [Esc]");
        WaitForEsc();
        ErasePrompt();
      }
      return Ending::kRetry;
    case code::kOutOfPaper:
      if (st.PrintFlag == "T") {
        st.AbortFlag = "T";
        files.Close(1);
        printer.EndRunAfterLabel();
        BatchMessage("   Out Of Labels / Esc   ");
        WaitForEsc();
        BlankStatusFields(true);
        ClearLowerWorkArea(s);
      } else {
        PromptMessage("Out Of Labels: Insert New Labels/Press [Esc]");
        WaitForEsc();
        ErasePrompt();
      }
      return Ending::kRetry;
    case code::kInternal:
    case code::kDeviceIo:
      PromptMessage(c == code::kInternal ? "Internal Error: Program Stop/Press [Esc]    "
                                         : "Device I/O:Program Stop/Press [Esc]         ");
      WaitForEsc();
      s.Color(7, 0);
      files.CloseAll();
      printer.Close();
      s.Cls();
      return Ending::kEnd;
    case code::kBadFileNumber:
      app_->con.Beep();
      StopPlayingBox(s);
      files.Close(1);
      KeyPause();
      ClearLowerWorkArea(s);
      BlankStatusFields(false);
      return Ending::kRetry;
    case code::kFileNotFound:
      app_->con.Beep();
      if (st.ReviewFlag == "T") {
        ReviewNotFoundBox(s);
        KeyPause();
        Blank(s, status::kRowFile, status::kColFile, status::kWidthFile, {0, 3});
        ClearWorkArea(s);
        st.ReviewFlag.clear();
        st.ReviewFileName.clear();
      } else if (st.AbortFlag == "T") {
        NoTempFilesBox(s);
        KeyPause();
        ClearLowerWorkArea(s);
        st.AbortFlag.clear();
      } else {
        FileNotFoundBox(s);
        KeyPause();
        BlankStatusFields(false);
      }
      return Ending::kContinue;
    case code::kFilesInUse:
      // As "No Temp Files In Directory": the exit dialog goes on.
      app_->con.Beep();
      TempFilesInUseBox(s);
      KeyPause();
      ClearLowerWorkArea(s);
      st.AbortFlag.clear();
      return Ending::kContinue;
    case code::kFileAlreadyOpen:
      app_->con.Beep();
      FileAlreadyOpenBox(s);
      files.CloseAll();
      printer.Close();
      KeyPause();
      ClearLowerWorkArea(s);
      BlankStatusFields(false);
      return Ending::kRetry;
    case code::kDiskFull:
      PromptMessage("Error: Disk Is Full/Press [Esc]             ");
      break;
    case code::kPermissionDenied:
      PromptMessage("Error: Disk Is Write Protected/Press [Esc]  ");
      break;
    case code::kDiskNotReady:
      PromptMessage("Error: Drive Door Open/No Disk/Press [Esc]  ");
      break;
    case code::kDiskMedia:
      PromptMessage("Error: Cannot Write To Disk/Press [Esc]     ");
      break;
    default:
      Unknown();
  }
  WaitForEsc();
  ErasePrompt();
  return Ending::kRetry;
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
    st.PrintFlag.clear();
    st.ReviewFlag.clear();
    st.ReviewFileName.clear();
    throw AbandonPrintFile{ending == Ending::kRetry};
  }
  if (printer_gone && print_file_depth_ == 0 && device_out_left_ > 0 && --device_out_left_ == 0) {
    // The last box a DeviceOutLimit allows: the printer is not coming back.
    LeaveForMainMenu();
  }
  if (ending == Ending::kRetry && (c == code::kBadFileNumber || retries >= kRetryLimit)) {
    // Nothing reopens a closed channel while the step is retried, and a printer
    // or disk that stays at fault would ask for Esc for ever: give up the work.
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

void ErrorHandler::LeaveForMainMenu() {
  // What the abandoned work had open or set must not trouble the main menu: a
  // record file left open would be "already open" at the next save, a closed
  // printer would stop every later label.
  State& st = app_->st;
  app_->files.Close(1);
  app_->files.Close(3);
  st.PrintFlag.clear();
  st.AbortFlag.clear();
  st.ReviewFlag.clear();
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
