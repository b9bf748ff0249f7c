// The three numbered channels: 1 for the record file being read or appended to,
// 2 for the printer port, 3 for the session file being appended to. Every failing
// operation hands its code to the failure sink and retries or skips as told; none
// reports a failure to its caller. Beside the port it owns what the port writes
// for: the labels' lines on the stock (LabelStock) and a batch run's held output
// (HeldOutput).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "printer/held_output.hpp"
#include "printer/label_stock.hpp"
#include "printer/ports.hpp"
#include "records/field_reader.hpp"
#include "records/session_files.hpp"

namespace tagger {

class Channels {
 public:
  Channels(FailureSink& sink, PortTable ports, std::filesystem::path dir);
  ~Channels();

  // Record files, channels 1 and 3.
  void OpenAppend(int ch, std::string_view name);  // created when missing
  void OpenRead(int ch, std::string_view name);
  // Appends one whole line (CR LF included) with a single write and an fsync.
  // Its room is reserved first where the file system can (ReserveAppend), and
  // a write that fails part way is cut back, so a file only ever holds whole
  // lines. A torn last record is made whole first (CompleteTornRecord).
  void AppendLine(int ch, std::string_view line);
  // Where the last line appended on any channel went, so a save that cannot be
  // finished can take it back.
  struct Appended {
    std::filesystem::path path;
    off_t at = -1;   // the file's length before the line
    off_t size = 0;  // what the append added (a torn record's completion included)
  };
  const Appended& LastAppended() const { return last_appended_; }
  // Cuts the file back to its length before that append, but only while the
  // appended line is still its end (another copy of the program may have added
  // to it since). Reports to its caller, not to the sink: true when the line is
  // gone (the file was cut back).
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

  // The labels on the printer's stock: each that starts takes exactly its
  // lines (LabelStock). What is owed belongs to the printer it was owed on:
  // closing channel 2 sends what that printer takes at once, and opening the
  // channel on another device forgets the rest.
  LabelStock& stock() { return stock_; }
  const LabelStock& stock() const { return stock_; }
  // Holding the printer's output in large writes, for batch runs (HeldOutput).
  HeldOutput& held() { return held_; }
  const HeldOutput& held() const { return held_; }
  // Runs before the printer port waits for a device that takes no more bytes
  // for now (main brings the screen up to date there).
  void BeforeWaiting(std::function<void()> hook) { port_.device.BeforeWaiting(std::move(hook)); }
  // Runs when the printer dropped bytes it had taken (a serial queue flushed
  // on leaving a stalled printer, a FIFO whose reader went away), once they
  // are no longer counted as sent: with the number of the last label that
  // went out whole, or without one when the device could not say how much it
  // dropped (the printer may then be a few lines out of step).
  void AfterDrop(std::function<void(std::optional<long> last_whole)> hook) {
    after_drop_ = std::move(hook);
  }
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

  const std::filesystem::path& dir() const { return dir_; }
  PortTable& ports() { return ports_; }

 private:
  struct File;
  // Channel 2, which is also where held output goes.
  struct Port final : HeldOutput::Outlet {
    Port(Channels& c, const PortTable& t) : channels(c), table(t) {}
    int Ready() override;
    int Write(std::string_view bytes, std::size_t* sent) override;
    bool TakesLargeWrites() const override;
    void Settled() override { channels.AccountDropped(); }
    // Opens the device of `name` (the same device parked is taken up as it
    // stands; another one first lets go of it).
    int OpenDevice(std::string_view name);

    Channels& channels;
    const PortTable& table;
    std::string name;         // the port asked for; kept when its device failed to open
    std::string device_path;  // the device it was last opened on
    bool requested = false;
    PortDevice device;
  };
  File* FileOn(int ch) const;
  // Runs op until it succeeds (0) or the sink says continue.
  template <typename Op>
  void Attempt(Op op);
  void ForgetOwedUnlessOn(std::string_view port);
  // What the printer dropped is no longer counted as sent (LabelStock::Unsent).
  void AccountDropped();

  FailureSink& sink_;
  PortTable ports_;
  std::filesystem::path dir_;
  SessionFiles session_files_;      // after dir_, which it is made from
  std::unique_ptr<File> files_[2];  // channels 1 and 3
  Port port_{*this, ports_};
  std::function<void(std::optional<long>)> after_drop_;
  Appended last_appended_;
  LabelStock stock_;
  HeldOutput held_{port_, stock_};  // after the port and the stock it uses
};

}  // namespace tagger
