// The three numbered channels: 1 for the record file being read or appended to,
// 2 for the printer port, 3 for the session file being appended to. Every failing
// operation hands its code to the failure sink and retries or skips as told; none
// reports a failure to its caller.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.hpp"
#include "platform/field_reader.hpp"
#include "platform/ports.hpp"
#include "platform/session_files.hpp"

namespace tagger {

class Channels {
 public:
  Channels(FailureSink& sink, PortTable ports, std::filesystem::path dir);
  ~Channels();

  // Record files, channels 1 and 3.
  void OpenAppend(int ch, std::string_view name);  // created when missing
  void OpenRead(int ch, std::string_view name);
  // Appends one whole line (CR LF included) with a single write and an fsync. A
  // write that fails part way is cut back, so a file only ever holds whole lines.
  void AppendLine(int ch, std::string_view line);
  // Where the last line appended on any channel went, so a save that cannot be
  // finished can take it back.
  struct Appended {
    std::filesystem::path path;
    off_t at = -1;   // the file's length before the line
    off_t size = 0;  // what the append added (a torn tail's line end included)
  };
  const Appended& LastAppended() const { return last_appended_; }
  // Cuts the file back to its length before that append, but only while the
  // appended line is still its end (another copy of the program may have added
  // to it since). Reports to its caller, not to the sink: true when the line is
  // gone.
  bool TakeBack(const Appended& a);
  std::string ReadField(int ch);
  void ReadField(int ch, std::string& field);
  bool Eof(int ch);

  // The printer port, channel 2. `port` is "LPT1:", "LPT2:", "COM1:" or "COM2:"
  // (the colon may be missing).
  void OpenPort(std::string_view port);
  // Opens channel 2 on the port unless it is open, reporting nothing: a device
  // that does not open now is opened by the next write, which reports it.
  void ReopenPort(std::string_view port);
  // Sends the bytes and CR LF. A retry after a failure sends only the unsent rest.
  // Whatever is owed to the stock (below) goes out first, in the same write.
  void PrintLine(std::string_view bytes);

  // Labels on the printer. Labels sit on continuous stock without form feeds,
  // so every label that starts on the printer must take exactly its lines,
  // whatever is skipped, cut short or abandoned:
  // - a line that is skipped, or cut short, still takes its place: its line
  //   end (and the printer modes it would have set, ESC and the byte after it)
  //   is owed;
  // - a label left before its last line (a run abandoned, a print given up)
  //   owes the rest as blank lines, the last carrying `last_line` (the control
  //   bytes that end the label's modes, ESC DC2 for the wide layout);
  // - a label no byte of which went out owes nothing: it never started (a line
  //   printed outside any label stands alone in this).
  // What is owed goes out before anything else at the next write that
  // succeeds. `number` is what the screen shows for the label (a batch run's
  // count); see BeforeHeldFailure.
  void BeginLabel(int lines, std::string_view last_line = {}, long number = 0);
  // The label ends (normally or by being left); settles what it owes. Does no
  // output and reports nothing, so it may run while an exception unwinds.
  void CloseLabel();
  // What is owed belongs to the printer it was owed on: closing channel 2 sends
  // what that printer takes at once, and opening the channel on another
  // device forgets the rest.
  // What is owed to the stock now and not sent yet (tests).
  const std::string& Owed() const { return owed_; }
  // While a label is printed: BeginLabel in the constructor, CloseLabel in the
  // destructor, however the printing ends.
  class Label {
   public:
    Label(Channels& ch, int lines, std::string_view last_line = {}, long number = 0) : ch_(ch) {
      ch.BeginLabel(lines, last_line, number);
    }
    ~Label() { ch_.CloseLabel(); }
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

   private:
    Channels& ch_;
  };
  // Holding, for batch runs: while on, printed lines gather and go out in large
  // writes. The printer's status is still asked line by line, and a line that
  // fails when it is written is reported in the context it was printed in and
  // retried or skipped alone. Holding is off while the port table has a status
  // hook, whose answers stand for the moment each line is written.
  void HoldOutput();
  // Ends holding, dropping whatever is still held (a run that was abandoned).
  void StopHolding();
  // A label is complete (CloseLabel): what is held goes out when there is
  // enough of it (at once for a real printer, so it never runs far behind the
  // screen).
  void EndOfLabel();
  // Sends whatever is held.
  void FlushHeld();
  // Bytes held and not sent yet. A batch run shows a label's number only when
  // nothing is held, so the screen never counts a label as printed before its
  // bytes left the program.
  std::size_t HeldBytes() const { return held_.size() - held_sent_; }
  // Runs before a failure of a held line is reported, with the number of the
  // label the line belongs to, so the screen names the label that failed.
  void BeforeHeldFailure(std::function<void(long number)> hook) {
    before_held_failure_ = std::move(hook);
  }
  // Runs before the printer port waits for a device that takes no more bytes
  // for now (main brings the screen up to date there).
  void BeforeWaiting(std::function<void()> hook) { port_.device.BeforeWaiting(std::move(hook)); }
  // The port channel 2 was opened on; "" when it is closed.
  const std::string& PortOpenOn() const { return port_.name; }

  void Close(int ch);
  void CloseAll();
  bool IsOpen(int ch) const;

  // Deletes every regular file of the directory whose name ends in ".TMP"
  // (SessionFiles: while the channels live they hold the directory's shared
  // lock; when another copy of the program holds it the files are kept and
  // kFilesInUse is reported).
  void DeleteTmpFiles();

  // While the sink is asked about a failure: how often the failing operation
  // has been retried already (0 on its first failure; the sink is told so too).
  int Retries() const { return retries_; }
  // Said by the sink while it answers for a held line: the batch run that line
  // belongs to is stopped, so the label in progress is finished and nothing of
  // a later label goes out.
  void EndRunAfterLabel() { end_run_ = true; }

  const std::filesystem::path& dir() const { return dir_; }
  PortTable& ports() { return ports_; }

 private:
  struct File;
  struct Port {
    std::string name;  // the port asked for; kept when its device failed to open
    bool requested = false;
    PortDevice device;
  };
  File* FileOn(int ch) const;
  // Runs op until it succeeds (0) or the sink says continue.
  template <typename Op>
  void Attempt(Op op);

  FailureSink& sink_;
  PortTable ports_;
  std::filesystem::path dir_;
  SessionFiles session_files_;  // after dir_, which it is made from
  std::unique_ptr<File> files_[2];  // channels 1 and 3
  Port port_;
  int retries_ = 0;
  bool end_run_ = false;  // EndRunAfterLabel while the sink answered
  Appended last_appended_;

  struct HeldLine {
    std::size_t end;  // offset just past the line in held_
    FailureSink* sink;  // in force when the line was printed
    long label;       // which label it belongs to
    long number;      // and the number that label was begun with
  };
  // Held lines not sent are dropped; what of them belongs to a label that has
  // started is owed.
  void DropHeld();
  void ForgetOwedUnlessOn(std::string_view port);
  // After a write of `line` (owed bytes first: `committed` of owed_, then
  // `pending` of label_owed_) stopped at `sent`: what is still owed.
  void SettleLine(const std::string& line, std::size_t committed, std::size_t pending,
                  std::size_t sent);

  std::string held_;
  std::vector<HeldLine> held_lines_;
  std::size_t held_sent_ = 0;
  std::function<void(long)> before_held_failure_;

  // The stock.
  std::string owed_;        // owed by labels that started, or by lines outside labels
  std::string label_owed_;  // owed by the current label before any byte of it went out
  std::string line_;        // the line being written, owed bytes first
  std::string owed_path_;   // the device owed_ belongs to, while channel 2 is closed
  long label_ = 0;          // the current (or last) label, counted from 1
  long label_number_ = 0;
  long started_through_ = 0;  // the last label some byte of which went out
  long discarding_ = 0;       // a label whose lines are dropped (a run stopped before it)
  int label_lines_ = 0, label_placed_ = 0;
  std::string label_last_line_;
  bool label_open_ = false;
  bool holding_ = false;
  bool flushing_ = false;
};

// errno of a record-file operation to a failure code.
int FileErrorCode(int err, bool writing);

}  // namespace tagger
