// SPDX-License-Identifier: MIT
// The key soak: the whole program under seeded random keys, with printer, port,
// disk and file faults injected at random, checked after every key.
//
// Replay one walk: TAGGER_SOAK_SEED=<seed> (and TAGGER_SOAK_KEYS=<keys> for a
// budget other than the table's) ./tagger_tests --gtest_filter=Soak.*
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "labels/record.hpp"
#include "records/record_files.hpp"
#include "support/played_status.hpp"
#include "support/scenario.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"
#include "terminal/cp437.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Keys

std::string KeyName(Key k) {
  static const std::map<Key, const char*> names{
      {key::kBackspace, "BS"}, {key::kTab, "Tab"},     {key::kEnter, "Enter"},
      {key::kEsc, "Esc"},      {key::kSpace, "Space"}, {127, "DEL(127)"},
      {key::kF1, "F1"},        {key::kF2, "F2"},       {key::kF3, "F3"},
      {key::kF4, "F4"},        {key::kF5, "F5"},       {key::kF6, "F6"},
      {key::kF7, "F7"},        {key::kF8, "F8"},       {key::kF9, "F9"},
      {key::kF10, "F10"},      {key::kHome, "Home"},   {key::kUp, "Up"},
      {key::kPgUp, "PgUp"},    {key::kLeft, "Left"},   {key::kRight, "Right"},
      {key::kEnd, "End"},      {key::kDown, "Down"},   {key::kPgDn, "PgDn"},
      {key::kIns, "Ins"},      {key::kDel, "Del"},     {key::kNoCharacter, "NoCharacter"}};
  // The table comes first so that space and 127 get their names. Then 33 to 126 are shown as
  // quoted characters, and what is left as a number: code 200 becomes "#200".
  if (auto it = names.find(k); it != names.end()) return it->second;
  if (k > 32 && k < 127) return std::string("'") + static_cast<char>(k) + "'";
  return "#" + std::to_string(k);
}

// Every key the program knows of.
const std::vector<Key>& AllKeys() {
  // Built once, on first use. Entries 0 to 255 sit at their own code and the extended keys follow
  // from index 256, with kNoCharacter last. TypeText relies on this: 256 + Pick(20) takes one of
  // the 20 extended keys before kNoCharacter.
  static const std::vector<Key> keys = [] {
    std::vector<Key> v;
    for (int c = 0; c < 256; ++c) v.push_back(c);
    for (Key k :
         {key::kF1,    key::kF2,  key::kF3,   key::kF4,   key::kF5,  key::kF6,   key::kF7,
          key::kF8,    key::kF9,  key::kF10,  key::kHome, key::kUp,  key::kPgUp, key::kLeft,
          key::kRight, key::kEnd, key::kDown, key::kPgDn, key::kIns, key::kDel,  key::kNoCharacter})
      v.push_back(k);
    return v;
  }();
  return keys;
}

// ---------------------------------------------------------------------------
// The last keys of the walk in progress, for the watchdog and the crash report.

constexpr int kHistory = 50;

// Shared by the walk, the watchdog's thread and the crash handler. It is global because a signal
// handler is passed nothing but the signal number. The mutex guards done; seed, last_key and count
// are atomic.
struct Watch {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::atomic<std::uint64_t> seed{0};
  std::atomic<Steady::rep> last_key{0};
  // A plain ring, so a crash handler can read it.
  int ring[kHistory] = {};
  // Keys taken in this walk, not a position in the ring: key number i lies in slot i % kHistory.
  std::atomic<long> count{0};
};
Watch g_watch;

std::string LastKeys() {
  std::ostringstream out;
  // Goes from oldest to newest. After 120 keys i runs from 70 to 119, that is slots 20 to 49 and
  // then 0 to 19; with fewer than 50 keys it starts at 0.
  const long n = g_watch.count.load();
  for (long i = std::max(0L, n - kHistory); i < n; ++i)
    out << KeyName(g_watch.ring[i % kHistory]) << ' ';
  return out.str();
}

void WriteNumber(long v) {
  // Runs inside a signal handler, so it allocates nothing and uses no stream. The digits are
  // filled in from the end of the buffer: for -42 the 2 goes to index 23, the 4 to 22 and the sign
  // to 21, and three bytes are written. Negating as unsigned also holds for the smallest long, and
  // i > 1 keeps a place for the sign.
  char buf[24];
  int i = sizeof buf;
  bool neg = v < 0;
  unsigned long u = neg ? -static_cast<unsigned long>(v) : v;
  do buf[--i] = static_cast<char>('0' + u % 10);
  while ((u /= 10) && i > 1);
  if (neg) buf[--i] = '-';
  (void)!::write(2, buf + i, sizeof buf - i);
}

void WriteText(const char* s) { (void)!::write(2, s, std::strlen(s)); }

// Prints key codes as plain numbers because KeyName builds strings and a map, which may allocate,
// and that is not allowed in a signal handler.
extern "C" void OnCrash(int sig) {
  WriteText("\nsoak: signal ");
  WriteNumber(sig);
  WriteText(" in the walk of seed ");
  WriteNumber(static_cast<long>(g_watch.seed.load()));
  WriteText("; last keys (codes, extended keys 256+scan):");
  const long n = g_watch.count.load();
  for (long i = std::max(0L, n - kHistory); i < n; ++i) {
    WriteText(" ");
    WriteNumber(g_watch.ring[i % kHistory]);
  }
  WriteText("\n");
  // With the default action back in place the signal is raised again, so the process still ends by
  // the signal that stopped it.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Aborts when no key has been taken for 10 s of real time.
class Watchdog {
 public:
  Watchdog() {
    // Must come before the thread starts: last_key begins at 0, which the first look could take
    // for a long silence.
    Touch();
    thread_ = std::thread([] {
      std::unique_lock lock(g_watch.m);
      // wait_for gives false when a second has passed without done being set, and the body then
      // measures the idle time. Once done is set it gives true and the thread ends.
      while (!g_watch.cv.wait_for(lock, std::chrono::seconds(1), [] { return g_watch.done; })) {
        auto idle = Steady::now().time_since_epoch().count() - g_watch.last_key.load();
        if (Steady::duration(idle) > std::chrono::seconds(10)) {
          std::cerr << "\nsoak: no key taken for 10 s in the walk of seed " << g_watch.seed
                    << "\nlast keys: " << LastKeys()
                    << "\nreplay: TAGGER_SOAK_SEED=" << g_watch.seed << std::endl;
          // SIGABRT is not among the signals OnCrash handles, so the report just printed is not
          // followed by a second one.
          std::abort();
        }
      }
    });
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnCrash);
  }
  ~Watchdog() {
    {
      // done is set under the mutex so that the thread cannot test it, find it false and go to
      // sleep just after the notification. The thread is joined before done is cleared again,
      // which leaves g_watch ready for another Watchdog.
      std::lock_guard lock(g_watch.m);
      g_watch.done = true;
    }
    g_watch.cv.notify_all();
    thread_.join();
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
    g_watch.done = false;
  }
  static void Touch() { g_watch.last_key = Steady::now().time_since_epoch().count(); }

 private:
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// Screens, told by a recognisable text at its place.

// clang-format off
enum M {
  // Waits for Esc.
  kDeviceOut, kPromptOffLine, kPromptNoPaper, kBatchOffLine, kBatchNoPaper, kDiskFull,
  // The order of the enumerators is used by the code. Plan takes kDeviceOut to kDeviceIoError as
  // messages that wait for Esc, and ContextOf takes the first one shown before kMissing as the
  // place the walk is at. The rows of kMarkTable must stand in the same order, since they are
  // found by these numbers.
  kWriteProtected, kDriveDoor, kCannotWrite, kInternalError, kNotSaved, kNotPrinted,
  kDeviceIoError,
  // Pauses that a key ends.
  kFileNotFound, kReviewNotFound, kNoTempFiles, kFilesInUse, kAlreadyOpen, kStopPlaying,
  kCannotOpen,
  // Start-up.
  kPortDialog, kPrinterReady, kSizeDialog,
  // Traps, questions, menus.
  kPortChange, kSizeChange, kKillTemp, kExitProgram, kAlignQuestion, kTestLabelPrinting,
  kSavePrompt, kPrintPrompt, kCopiesPrompt, kCopiesPrinting, kRevisePrompt, kRecordViewer,
  kReviewMenu, kSessionMenu, kPrintFileMenu, kAddressChoice, kDiskChoice,
  // Seen, not acted on.
  kMissing, kPersonalForm, kBusinessForm, kFreestyleForm, kSoftwareForm, kVideoForm,
  // From kMissing on, screens are counted when they appear but ContextOf does not pick them in its
  // loop; kField and kMainMenu are tested there on their own.
  kBatchMaster, kBatchSession, kSizeWarning, kUnknownError,
  // Derived.
  kField, kMainMenu,
  kMarks
};
// clang-format on

struct Mark {
  const char* name;
  // Counted from 1. Row 0 marks an entry that cannot be told by one text at one place and is
  // worked out in Look::Of.
  int row, col;
  const char* text;  // UTF-8 as shown
  bool required;     // a full walk must reach it
};

const std::array<Mark, kMarks> kMarkTable{{
    {"Device Out box", 14, 5, "Device Out:", true},
    {"Device Fault prompt", 12, 31, "Device Fault:Put Printer On-Line", true},
    {"Out Of Labels prompt", 12, 31, "Out Of Labels: Insert New Labels", true},
    {"batch Put Printer On-Line", 17, 31, " Put Printer On-Line/Esc ", true},
    {"batch Out Of Labels", 17, 31, "   Out Of Labels / Esc   ", true},
    {"Disk Is Full", 12, 31, "Error: Disk Is Full", false},
    {"Disk Is Write Protected", 12, 31, "Error: Disk Is Write Protected", false},
    {"Drive Door Open", 12, 31, "Error: Drive Door Open", false},
    {"Cannot Write To Disk", 12, 31, "Error: Cannot Write To Disk", false},
    {"Internal Error", 12, 31, "Internal Error: Program Stop", false},
    {"Given Up: Entry Not Saved", 12, 31, "Given Up: Entry Not Saved", true},
    {"Given Up: Copies Not Printed", 12, 31, "Given Up: Copies Not Printed", true},
    {"Device I/O", 12, 31, "Device I/O:Program Stop", false},
    {"File Cannot Be Located (print)", 17, 33, "File Cannot Be Located", true},
    {"File Cannot Be Located (review)", 18, 35, "File Cannot Be Located", true},
    {"No Temp Files In Directory", 17, 39, "No Temp Files In Directory", true},
    {"Temp Files In Use", 17, 37, "Temp Files In Use: Not Deleted", true},
    {"File Is Already Opened", 17, 33, "File Is Already Opened", false},
    {"Stop Playing With Keys", 17, 33, "Stop Playing With Keys", false},
    {"F2 Cannot Open", 19, 11, "Cannot Open ", false},
    {"start-up port dialog", 4, 45, "Printing Port Default", true},
    {"printer-ready box", 14, 6, "Please Take This Moment", true},
    {"start-up size dialog", 19, 6, "Label Default", true},
    {"F2 port change", 0, 0, "", true},
    {"F3 size change", 0, 0, "", true},
    {"Kill Temp File?", 8, 38, "Kill Temp File?", true},
    {"Exit Program?", 8, 38, "Exit Program?", true},
    {"Print Test Label?", 12, 32, "Print Test Label?", true},
    {"test label printing", 12, 32, "Printing. . .", false},
    {"Save This Entry?", 12, 31, "Save This Entry?", true},
    {"Print Label Now?", 12, 31, "Print Label Now?", true},
    {"How Many Copies?", 12, 31, "How Many Copies?", true},
    {"copies printing", 12, 31, "Printing. . .", true},
    {"Revise This Entry?", 12, 31, "Revise This Entry?", true},
    {"record viewer", 22, 38, " Spacebar To View ", true},
    {"Review menu", 4, 30, " Review     ", true},
    {"Today's Session menu", 10, 66, "eview   ►", true},
    {"Print File menu", 4, 33, "usiness.DB {master}", true},
    {"Personal/Business choice", 6, 44, "ersonal", true},
    {"diskette choice", 6, 45, "1/2 Inch Diskette", true},
    {"Missing: message", 12, 31, "Missing:", true},
    {"personal form", 4, 31, "Name      ►", true},
    {"business form", 4, 31, "Company   ►", true},
    {"freestyle form", 4, 31, "Freestyle ►", true},
    {"software form", 4, 31, "Program    ►", true},
    {"video form", 4, 31, "Title     ►", true},
    {"batch run, master file", 0, 0, "", true},
    {"batch run, session file", 0, 0, "", true},
    {"Check Your Label Size!", 17, 33, "Check Your Label Size!", true},
    {"Unknown Factor", 1, 1, "Error: Unknown Factor", false},
    {"field being edited", 0, 0, "", true},
    {"main menu", 0, 0, "", true},
}};

// Tells which marks a screen shows. Cells hold code page 437 characters, so the table's UTF-8
// texts are converted once here and then compared byte by byte with the cells.
class Look {
 public:
  Look() {
    for (int i = 0; i < kMarks; ++i) bytes_[i] = Cp437(kMarkTable[i].text);
  }
  bool At(const Screen& s, int row, int col, const std::string& bytes) const {
    // A text that would run past the last column does not match. An empty text matches anywhere,
    // which is why Of skips the entries with row 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (col + static_cast<int>(i) > Screen::kCols ||
          s.CellChar(row, col + static_cast<int>(i)) != static_cast<std::uint8_t>(bytes[i]))
        return false;
    return true;
  }
  // What the screen shows now.
  std::array<bool, kMarks> Of(const Screen& s) const {
    std::array<bool, kMarks> on{};
    for (int i = 0; i < kMarks; ++i)
      if (kMarkTable[i].row > 0) on[i] = At(s, kMarkTable[i].row, kMarkTable[i].col, bytes_[i]);
    // None of the three start-up dialogs is showing. The trap dialogs and the main menu count just
    // then.
    const bool started = !on[kPortDialog] && !on[kPrinterReady] && !on[kSizeDialog];
    // The bar of the trap dialogs lies in the Port or Size field of the status panel.
    auto bar = [&](int row, const std::string& caption) {
      // The field is 0 on 7 while a trap dialog has its bar there and 0 on 3 at rest, so its first
      // cell, in column 11, tells the two apart.
      const Cell& c = s.At(row, 11);
      return started && c.fg == 0 && c.bg == 7 && At(s, row, 3, caption);
    };
    // A failed open puts its message in the same field, and that pause is to count as kCannotOpen
    // rather than as the port dialog.
    on[kPortChange] = bar(19, port_caption_) && !on[kCannotOpen];
    on[kSizeChange] = bar(20, size_caption_);
    const bool printing = At(s, 17, 39, printing_);
    // Both batch runs show the same "Printing" text in row 17. The status panel's File field in
    // that row tells whether a master or a session file is being printed.
    on[kBatchMaster] = printing && FileFieldHas(s, ".DB ");
    on[kBatchSession] = printing && FileFieldHas(s, ".TMP");
    // The fields of a form start in row 4, one to a row, and the longest forms have 7, so the
    // cursor of a field is in rows 4 to 10.
    on[kField] = s.CursorVisible() && s.CursorRow() >= 4 && s.CursorRow() <= 10;
    bool any = false;
    // Needs the two trap dialogs worked out above, because they too come before kMissing. The main
    // menu stays drawn under other boxes, so its caption counts just when none of those marks is
    // on, the cursor is hidden and the work area is empty.
    for (int i = 0; i < kMissing; ++i) any = any || on[i];
    on[kMainMenu] =
        started && !any && !s.CursorVisible() && At(s, 4, 6, main_menu_) && EmptyWorkArea(s);
    return on;
  }

 private:
  // The File field of the status panel names a file of this kind.
  bool FileFieldHas(const Screen& s, const std::string& part) const {
    for (int c = 11; c + static_cast<int>(part.size()) <= 24; ++c)
      if (At(s, 17, c, part)) return true;
    return false;
  }
  static bool EmptyWorkArea(const Screen& s) {
    for (int r = 3; r <= 23; ++r)
      for (int c = 27; c <= 80; ++c) {
        const Cell& cell = s.At(r, c);
        // Character 0 also shows as a blank, so it counts as one.
        if (cell.bg != 1 || (cell.ch != ' ' && cell.ch != 0)) return false;
      }
    return true;
  }
  std::array<std::string, kMarks> bytes_;
  std::string port_caption_ = Cp437("│ Port:");
  std::string size_caption_ = Cp437("│ Size:");
  std::string printing_ = "Printing. . .";
  std::string main_menu_ = "ddress";
};

// ---------------------------------------------------------------------------
// The record files.

struct Kind {
  // What the walk has to know about a record kind from outside the program. widths has one entry
  // per field, as many as fields says; field f is shown in row 4 + f from column col on.
  std::string master, session;
  int fields;
  const char* caption;  // at row 4, column 31, while its form is shown
  int col;              // first column of its fields
  std::vector<int> widths;
};

const std::vector<Kind> kKinds{
    {"PERSONAL.DB", "PERSONAL.TMP", 6, "Name      ►", 43, {30, 30, 30, 20, 2, 5}},
    {"BUSINESS.DB", "BUSINESS.TMP", 7, "Company   ►", 43, {30, 24, 30, 30, 20, 2, 5}},
    {"FREESTYL.DB", "FREESTYL.TMP", 5, "Freestyle ►", 43, {30, 30, 30, 30, 30}},
    {"SOFTWARE.DB", "SOFTWARE.TMP", 7, "Program    ►", 44, {16, 5, 16, 29, 2, 2, 29}},
    {"VIDEO.DB", "VIDEO.TMP", 5, "Title     ►", 43, {16, 16, 18, 5, 20}},
};

using Record = std::vector<std::string>;

// Cuts the padding off both sides of the comparison, since a field read off the screen is filled
// up to its width.
std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Splits whole records off `bytes`; "" when every line is one, else what is wrong.
std::string ParseRecords(std::string_view bytes, int fields, std::vector<Record>* out) {
  // Reads whole records from the start and stops at the first fault. With two fields, "A","B" and
  // its CR LF take 9 bytes: i goes from 0 to 3 at the comma, to 7 after the second quote and to 9
  // for the next record. A record cut short at the end of the bytes is a fault too.
  std::size_t i = 0;
  while (i < bytes.size()) {
    Record r;
    for (int f = 0; f < fields; ++f) {
      if (f > 0) {
        if (i >= bytes.size() || bytes[i] != ',')
          return "no comma before field " + std::to_string(f + 1);
        ++i;
      }
      if (i >= bytes.size() || bytes[i] != '"')
        return "field " + std::to_string(f + 1) + " not quoted";
      // A value ends at the next quote, whatever it is, as the format has no escape for one. A
      // quote inside a saved field would therefore show up as a missing comma or line end.
      std::size_t end = bytes.find('"', i + 1);
      if (end == std::string_view::npos) return "field " + std::to_string(f + 1) + " not closed";
      std::string value(bytes.substr(i + 1, end - i - 1));
      for (unsigned char c : value)
        // What the field editor types: code page 437 from 32 to 255, never a
        // control code.
        if (c < 32) return "byte " + std::to_string(c) + " in field " + std::to_string(f + 1);
      r.push_back(std::move(value));
      i = end + 1;
    }
    if (bytes.substr(i, 2) != "\r\n")
      return "record not ended by CR LF after " + std::to_string(fields) + " fields";
    i += 2;
    if (out) out->push_back(std::move(r));
  }
  return "";
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The last record line of a file's bytes, "" when there is none.
std::string LastLine(const std::string& bytes) {
  if (bytes.size() < 2) return "";
  // Starts the search before the final CR LF so that it finds the one that ends the record before.
  // With two records of 9 bytes the size is 18, the search starts at 15, finds the CR at 7 and the
  // last line begins at 9. A single record gives npos and the whole text is returned.
  std::size_t p = bytes.rfind("\r\n", bytes.size() - 3);
  return bytes.substr(p == std::string::npos ? 0 : p + 2);
}

std::string Show(const Record& r) {
  std::string out;
  for (const auto& f : r) out += "[" + Cp437ToUtf8(f) + "]";
  return out;
}

// ---------------------------------------------------------------------------
// Figures of all walks.

struct Totals {
  long keys = 0, restarts = 0, saves = 0, printed = 0, taken_back = 0;
  // How often each screen came up, not the number of keys it stayed up for.
  std::array<long, kMarks> reached{};
  // Index 0 is for keys typed where ContextOf knew no screen and returned -1, so mark i is at i +
  // 1.
  std::array<long, kMarks + 1> keys_in{};  // keys typed where each screen was acted on
  std::array<long, kMarks + 1> longest{};  // most keys typed there in a row
  std::map<std::string, long> faults;
};

struct SoakStop {};  // a failure was reported: the walk ends

// The status lines of a printer that can print: selected, and the error line high, since that line
// reports an error by going low. A state without one of these bits, or with paper-out added, is a
// fault.
constexpr int kReady = LP_PSELECD | LP_PERRORP;

// One seeded walk.
class Walk {
 public:
  Walk(std::uint64_t seed, long budget, Totals& totals)
      : seed_(seed), budget_(budget), totals_(totals), rng_(seed) {
    fifo_ = (port_dir_ / "printer").string();
    // One mebibyte, small enough to be filled during a walk. When the disk cannot be set up the
    // walk still runs, with disk_ null and the disk faults left out.
    disk_ = std::make_unique<SmallDisk>(s_.dir(), 1 << 20);
    if (!disk_->ok()) {
      no_disk_ = disk_->why();
      disk_.reset();
    }
    PortTable t = PortTable::AllTo(fifo_);
    // A write to a stalled port gives up after 5 ms, which keeps the walks quick and lies in the
    // middle of the 1 to 8 ms that StallThatResumes waits.
    t.stall_timeout = Millis(5);
    PlayStatus(t, [this]() -> std::optional<int> { return status_; });
    s_.ports() = t;
    // Makes the FIFO and opens its reader before the program starts, so the first open of the port
    // finds both.
    SetPort(kPortReading);
    s_.terminal().Generate([this](std::optional<TimePoint> d) { return Next(d); });
    g_watch.seed = seed;
    // Starts the history again, so that a report lists this walk's keys and none of the walk
    // before.
    g_watch.count = 0;
  }
  ~Walk() {
    // The order matters. The thread comes first, since destroying a joinable std::thread ends the
    // process and this one still writes to resumed_. The second copy then gives up its hold on the
    // directory before the disk under it goes.
    JoinResumer();
    other_.reset();
    disk_.reset();
    if (reader_ >= 0) ::close(reader_);
  }

  bool has_disk() const { return disk_ != nullptr; }
  const std::string& no_disk() const { return no_disk_; }

  // Starts the program again each time it ends by the exit question, in the same Scenario, so its
  // files and the keys already used carry over. SoakStop has to be caught first: the last handler
  // would report it as an exception of the program's own.
  void Run() {
    for (;;) {
      started_ = false;
      int rc;
      try {
        rc = s_.Run();
      } catch (const SoakStop&) {
        return;
      } catch (const std::exception& e) {
        Report(std::string("an exception left the program: ") + e.what());
        return;
      } catch (...) {
        Report("an exception of the program's own left it");
        return;
      }
      if (rc == -1) return;  // the keys are spent
      if (rc != 0) Report("the program ended with status " + std::to_string(rc));
      ++totals_.restarts;
    }
  }

 private:
  // In order: the FIFO is there and is emptied; it is there with a reader that does not read, so
  // it fills up; it is there but nobody has it open for reading; there is no FIFO at all.
  enum Port { kPortReading, kPortStopped, kPortNoReader, kPortMissing };

  // Each call draws from rng_, and the draws in their order make the walk. One draw more or less,
  // anywhere, gives the same seed a different walk from that point on.
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Gives 0 to n - 1, so n must be at least 1 and PickOf must not be given an empty list.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <typename T>
  const T& PickOf(const std::vector<T>& v) {
    return v[Pick(static_cast<int>(v.size()))];
  }

  void Report(const std::string& what) {
    ADD_FAILURE() << "soak seed " << seed_ << " after " << keys_ << " keys: " << what
                  << "\nlast keys: " << LastKeys() << "\nreplay: TAGGER_SOAK_SEED=" << seed_
                  << " TAGGER_SOAK_KEYS=" << budget_;
  }
  // Throws from inside the program's wait for a key, up through the program to Walk::Run. Report
  // alone lets the walk go on.
  [[noreturn]] void Fail(const std::string& what) {
    Report(what);
    throw SoakStop{};
  }
  void Fault(const char* name) { ++totals_.faults[name]; }

  // --- the printer port ------------------------------------------------------

  void SetPort(Port p) {
    // Brings the FIFO and its reader from any state to the one wanted, doing just what is missing.
    // Going from kPortStopped to kPortReading keeps the reader, so the Drain at the end empties
    // what piled up and a stalled writer can go on.
    const bool want_fifo = p != kPortMissing, want_reader = p == kPortReading || p == kPortStopped;
    if (!want_reader && reader_ >= 0) {
      ::close(reader_);
      reader_ = -1;
    }
    if (!want_fifo) ::unlink(fifo_.c_str());
    if (want_fifo && !fs::exists(fifo_)) ::mkfifo(fifo_.c_str(), 0600);
    if (want_reader && reader_ < 0) {
      // Without O_NONBLOCK this open would wait for a writer, and the reads in Drain would wait
      // for data on the thread that also runs the program.
      reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      // A small pipe fills after a few labels, so a stopped reader soon stalls the writer.
      if (reader_ >= 0) ::fcntl(reader_, F_SETPIPE_SZ, 4096);
    }
    port_ = p;
    Drain();
  }
  void Drain() {
    if (port_ != kPortReading || reader_ < 0) return;
    char buf[8192];
    ssize_t n;
    while ((n = ::read(reader_, buf, sizeof buf)) > 0) totals_.printed += n;
  }

  // --- faults ----------------------------------------------------------------

  void Inject(const std::array<bool, kMarks>& on) {
    // Called for each key that is planned, not for those slipped into running work. A fault starts
    // rarely but ends with a much higher chance while its own message is up, so a walk meets the
    // message and also the way out of it.
    const bool printer_msg =
        on[kPromptOffLine] || on[kPromptNoPaper] || on[kBatchOffLine] || on[kBatchNoPaper];
    const bool disk_msg = on[kDiskFull] || on[kWriteProtected] || on[kCannotWrite];
    // Printer status, through the status hook.
    if (!status_ && Chance(0.004)) {
      static const std::vector<std::pair<int, const char*>> kStates{
          {kReady | LP_POUTPA, "printer paper out"},
          {LP_PERRORP, "printer off-line"},
          {LP_PSELECD, "printer error line"}};
      const auto& [st, name] = PickOf(kStates);
      status_ = st;
      Fault(name);
    } else if (status_ && Chance(printer_msg ? 0.5 : 0.02)) {
      // With a chance of 0.02 a key, a fault nobody has noticed lasts about 50 keys; with the
      // message showing it is gone after about two.
      status_.reset();
    }
    // The port device: a reader that stops (time-out), goes (unplugged) or a
    // device that is not there at all.
    JoinResumer();
    // JoinResumer has just run, so port_ is not left at kPortStopped by an earlier short stall.
    // The second branch is drawn when this one did not come up.
    if (port_ == kPortReading && reader_ >= 0 && Chance(0.002)) {
      StallThatResumes();
      Fault("port stalls, then resumes");
    } else if (port_ == kPortReading && Chance(0.002)) {
      static const std::vector<std::pair<Port, const char*>> kPorts{
          {kPortStopped, "port stalls (time-out)"},
          {kPortNoReader, "port reader gone"},
          {kPortMissing, "port device missing"}};
      const auto& [p, name] = PickOf(kPorts);
      SetPort(p);
      Fault(name);
    } else if (port_ != kPortReading && Chance(on[kDeviceOut] || on[kCannotOpen] ? 0.3 : 0.02)) {
      SetPort(kPortReading);
    }
    // The disk: full, or write-protected.
    if (disk_) {
      // Mostly just before a save, so the record meets the full disk.
      if (!disk_full_ && !read_only_ && Chance(on[kSavePrompt] ? 0.08 : 0.0015)) {
        disk_->Fill();
        disk_full_ = true;
        Fault("disk full");
      } else if (!disk_full_ && !read_only_ && Chance(0.0005)) {
        // May fail, and then neither the flag nor the count changes.
        if (disk_->ReadOnly(true)) {
          read_only_ = true;
          Fault("disk write-protected");
        }
      } else if ((disk_full_ || read_only_) && Chance(disk_msg ? 0.4 : 0.02)) {
        // The disk is made full or read-only just when it is neither, so at most one of the flags
        // is set and each is undone by its own call.
        if (read_only_ && disk_->ReadOnly(false)) read_only_ = false;
        if (disk_full_ && !read_only_) {
          disk_->Free();
          disk_full_ = false;
        }
      }
    }
    // A session file gone.
    if (Chance(0.003)) {
      std::error_code ec;
      // remove gives false when there was no such file, so the count holds real deletions. Errors
      // go to ec and do not throw.
      if (fs::remove(s_.dir() / PickOf(kKinds).session, ec)) Fault("session file deleted");
    }
    // A session file that cannot be written (a directory in its place), or a
    // FIFO in its place (Review and Print File must not hang on it); put right
    // again after a while.
    if (odd_session_.empty() && Chance(on[kSavePrompt] ? 0.03 : 0.001)) {
      const std::string name = PickOf(kKinds).session;
      std::error_code ec;
      fs::remove(s_.dir() / name, ec);
      if (Chance(0.5)) {
        fs::create_directory(s_.dir() / name, ec);
        Fault("session file unwritable (a directory)");
      } else {
        ::mkfifo((s_.dir() / name).c_str(), 0600);
        Fault("session file a FIFO");
      }
      // Remembered so that the same name is cleared again later; while it is set no second session
      // file is replaced.
      odd_session_ = name;
    } else if (!odd_session_.empty() && Chance(on[kNotSaved] ? 0.5 : 0.01)) {
      std::error_code ec;
      fs::remove(s_.dir() / odd_session_, ec);
      odd_session_.clear();
    }
    // A second copy of the program in the same directory, for a while.
    if (!other_ && Chance(on[kKillTemp] ? 0.2 : 0.001)) {
      other_ = std::make_unique<RecordFiles>(other_sink_, s_.dir());
      Fault("a second copy runs");
    } else if (other_ && Chance(0.01)) {
      other_.reset();
    }
  }

  // A stalled reader that starts reading again after a few milliseconds, so a
  // write waiting on it goes on (or has timed out, by then).
  void StallThatResumes() {
    port_ = kPortStopped;
    // The thread gets a descriptor of its own, which it closes itself. port_ was set to stopped
    // before that, so Drain leaves the pipe alone meanwhile. The copy shares O_NONBLOCK, so the
    // read loop ends as soon as the pipe is empty.
    const int fd = ::dup(reader_);
    const int ms = 1 + Pick(8);
    resumer_ = std::thread([this, fd, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      char buf[8192];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) resumed_ += n;
      ::close(fd);
    });
  }
  void JoinResumer() {
    if (!resumer_.joinable()) return;
    resumer_.join();
    // The thread counts its bytes in resumed_ and they are added here, after the join, so that
    // Totals is written by one thread and needs no lock.
    totals_.printed += resumed_.exchange(0);
    port_ = kPortReading;
  }

  // --- checks ----------------------------------------------------------------

  struct Tracked {
    // One for each entry of kKinds, at the same index. master is the content already checked, so
    // the next look has just the bytes after it to parse.
    std::string master;       // what the master file held at the last look
    std::string before_save;  // what it held before the record last added
    std::uintmax_t session_size = 0;
    std::optional<Record> expected;  // the form as shown at its Save question
  };

  // The entry of the form shown now, read off its fields.
  void NoteSaveQuestion() {
    // Next calls this when the Save question has just come up, with the form still on the screen
    // behind it. The caption in row 4 tells the kind. For the personal form, field index 4 is 2
    // wide, so it is read from row 8, columns 43 and 44.
    const Screen& sc = s_.screen();
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      const Kind& kind = kKinds[k];
      if (!look_.At(sc, 4, 31, Cp437(kind.caption))) continue;
      Record r;
      for (std::size_t f = 0; f < kind.widths.size(); ++f) {
        std::string v;
        for (int c = 0; c < kind.widths[f]; ++c) {
          std::uint8_t ch = sc.CellChar(4 + static_cast<int>(f), kind.col + c);
          v += static_cast<char>(ch == 0 ? ' ' : ch);
        }
        r.push_back(RTrim(v));
      }
      files_[k].expected = std::move(r);
    }
  }

  void CheckFiles() {
    // The master is looked at before the session file because the last step compares the session's
    // last record with t.master, which must already hold the new one.
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      const Kind& kind = kKinds[k];
      Tracked& t = files_[k];
      std::error_code ec;
      const fs::path master = s_.dir() / kind.master, session = s_.dir() / kind.session;
      const std::uintmax_t size = fs::file_size(master, ec);
      if (ec) {
        // A master file that is missing is a fault once records have been seen in it; before the
        // first save it need not exist.
        if (!t.master.empty()) Fail(kind.master + " is gone");
      } else if (size < t.master.size()) {
        // A save given up at its session file takes its master record back,
        // and says so.
        if (ReadAll(master) == t.before_save &&
            s_.Text(12, 31, 25) == "Given Up: Entry Not Saved") {
          // The one way a master may shrink: it is byte for byte what it was before the last save,
          // and the screen says that the entry was given up.
          t.master = t.before_save;
          ++totals_.taken_back;
        } else {
          Fail(kind.master + " shrank from " + std::to_string(t.master.size()) + " to " +
               std::to_string(size));
        }
      } else if (size > t.master.size()) {
        std::string now = ReadAll(master);
        if (now.compare(0, t.master.size(), t.master) != 0)
          Fail(kind.master + ": earlier records changed");
        std::vector<Record> added;
        std::string bad =
            ParseRecords(std::string_view(now).substr(t.master.size()), kind.fields, &added);
        if (!bad.empty()) Fail(kind.master + ": " + bad);
        // The files are looked at after every key, so more than one new record means that a single
        // save wrote several.
        if (added.size() != 1)
          Fail(kind.master + ": " + std::to_string(added.size()) + " records at one save");
        if (!t.expected)
          Fail(kind.master + ": a record saved without a Save question: " + Show(added[0]));
        Record trimmed;
        for (const auto& f : added[0]) trimmed.push_back(RTrim(f));
        if (trimmed != *t.expected)
          Fail(kind.master + ": saved " + Show(added[0]) + " but the form showed " +
               Show(*t.expected));
        // Used up by this save. Another record without a new Save question before it then fails
        // the check above.
        t.expected.reset();
        // The old content is moved out before the new one takes its place; a save taken back is
        // measured against it.
        t.before_save = std::move(t.master);
        t.master = std::move(now);
        ++totals_.saves;
      }
      const std::uintmax_t ssize = fs::file_size(session, ec);
      if (ec || ssize < t.session_size) {
        t.session_size = ec ? 0 : ssize;  // deleted, by the exit question or by us
      } else if (ssize > t.session_size) {
        std::string now = ReadAll(session);
        std::vector<Record> all;
        std::string bad = ParseRecords(now, kind.fields, &all);
        if (!bad.empty()) Fail(kind.session + ": " + bad);
        // Both files get the same record in the same save, so their last lines must agree to the
        // byte. The session file has grown and parsed, so there is at least one record to show.
        if (LastLine(now) != LastLine(t.master))
          Fail(kind.session + ": last record " + Show(all.back()) + " is not the master's last");
        t.session_size = ssize;
      }
    }
  }

  void CheckBottomRows(const std::array<bool, kMarks>& on) {
    const Screen& sc = s_.screen();
    // After each start the two rows are taken as a pattern when the main menu first shows, and
    // every later look must find the same cells. Cells are stored row after row: row 24, column 1
    // is index 0 and row 25, column 80 is index 159.
    if (!started_) {
      if (!on[kMainMenu]) return;
      started_ = true;
      for (int r = 24; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
          const Cell& cell = sc.At(r, c);
          if (cell.ch != ' ' || cell.fg != 1 || cell.bg != 1)
            Fail("row " + std::to_string(r) + " after start-up is not blank in 1 on 1");
          bottom_[(r - 24) * 80 + c - 1] = cell;
        }
      return;
    }
    for (int r = 24; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (!(sc.At(r, c) == bottom_[(r - 24) * 80 + c - 1]))
          Fail("row " + std::to_string(r) + " column " + std::to_string(c) + " was written");
  }

  // --- keys ------------------------------------------------------------------

  Key RandomKey() { return PickOf(AllKeys()); }
  Key Printable() { return 32 + Pick(95); }
  Key Cased(char c) { return Chance(0.5) ? std::tolower(c) : std::toupper(c); }

  void Choose(char hot) {
    // The hot letter after it moves the bar straight to its entry, so the extra arrow exercises
    // the bar without changing the choice.
    if (Chance(0.2)) queue_.push_back(Chance(0.5) ? key::kUp : key::kDown);
    queue_.push_back(Cased(hot));
    queue_.push_back(key::kEnter);
  }
  // Picks an entry by weight: "letter weight letter weight ...".
  void ChooseWeighted(std::string_view hot, const std::vector<int>& weights) {
    // Letter i goes with weight i. The main menu's weights add up to 98: a draw of 35 is past A
    // (18) and F (12), which leaves 5, less than the 16 of S, so S is chosen. As r is below the
    // sum, one of the letters is always taken.
    int sum = 0;
    for (int w : weights) sum += w;
    int r = Pick(sum);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return Choose(hot[i]);
      r -= weights[i];
    }
  }
  void Answer(Key left_right_hot, bool enter = true) {
    if (Chance(0.15)) queue_.push_back(Chance(0.5) ? key::kLeft : key::kRight);
    queue_.push_back(left_right_hot);
    // Without Enter the bar rests on the answer and the question stays open, so the next key is
    // planned for the same question.
    if (enter) queue_.push_back(key::kEnter);
  }

  void TypeText(int max_len) {
    // One field in ten stays empty. Of the others four in five get 1 to 4 characters and the rest
    // up to max_len; the caller's 36 is more than the widest field, 30, so some texts run over the
    // end.
    int n = Chance(0.1) ? 0 : 1 + Pick(Chance(0.8) ? 4 : max_len);
    for (int i = 0; i < n; ++i) {
      // Out of 100 keys 86 are printable, 3 are quotes, 2 are code 127, 3 come from the upper half
      // of the code page, 2 are Backspace, 1 is Esc and 3 are extended keys. Quotes get a share of
      // their own because they delimit the fields in the record files.
      const int r = Pick(100);
      if (r < 86)
        queue_.push_back(Printable());
      else if (r < 89)
        queue_.push_back('"');
      else if (r < 91)
        queue_.push_back(127);
      else if (r < 94)
        queue_.push_back(128 + Pick(128));
      else if (r < 96)
        queue_.push_back(key::kBackspace);
      else if (r < 97)
        queue_.push_back(key::kEsc);
      else
        queue_.push_back(AllKeys()[256 + Pick(20)]);
    }
    const int r = Pick(100);
    if (r < 78)
      queue_.push_back(key::kEnter);
    else if (r < 88)
      queue_.push_back(key::kTab);
    else {
      Key c;
      // Any control code but Backspace and Esc, to see what the field makes of one in place of
      // Enter or Tab.
      do c = Pick(32);
      while (c == key::kBackspace || c == key::kEsc);
      queue_.push_back(c);
    }
  }

  void Storm() {
    const int n = 5 + Pick(40);
    const int kind = Pick(3);
    Fault(kind == 0 ? "key storm: Esc" : kind == 1 ? "key storm: F2/F3" : "key storm: random");
    // Put in front of the keys already planned. Next empties the queue when the screen changes, so
    // a storm that leads to another screen ends there.
    for (int i = 0; i < n; ++i) {
      if (kind == 0)
        queue_.push_front(key::kEsc);
      else if (kind == 1)
        queue_.push_front(PickOf(std::vector<Key>{key::kF2, key::kF3, key::kF2, key::kF3,
                                                  key::kEnter, key::kEsc, key::kUp, key::kDown}));
      else
        queue_.push_front(RandomKey());
    }
  }

  // Keys that make sense where the walk is.
  void Plan(int ctx) {
    // Holds by the order of the enumerators: a message that Esc does not end must not be put
    // between these two.
    if (ctx >= kDeviceOut && ctx <= kDeviceIoError) {
      // A message that waits for Esc.
      queue_.push_back(Chance(0.9) ? key::kEsc : RandomKey());
      return;
    }
    switch (ctx) {
      case kPortDialog:
        if (Chance(0.15)) {
          queue_.push_back(key::kEsc);
        } else {
          if (Chance(0.3)) queue_.push_back(Chance(0.5) ? key::kLeft : key::kRight);
          // The digit puts the bar on its port whatever the arrow before it did.
          queue_.push_back('1' + Pick(4));
          queue_.push_back(key::kEnter);
        }
        break;
      case kPrinterReady:
        queue_.push_back(Chance(0.85) ? key::kEnter : RandomKey());
        break;
      case kSizeDialog:
        if (Chance(0.3))
          queue_.push_back(key::kEsc);
        else
          Answer(Cased("ABC"[Pick(3)]));
        break;
      case kPortChange:
      case kSizeChange:
        for (int i = Pick(4); i > 0; --i) queue_.push_back(Chance(0.5) ? key::kUp : key::kDown);
        // Esc is tried in the port dialog alone, as the size dialog ignores it and ends on Enter.
        queue_.push_back(ctx == kPortChange && Chance(0.25) ? key::kEsc : key::kEnter);
        break;
      case kKillTemp:
        Answer(Chance(0.3) ? Cased('Y') : Cased('N'), !Chance(0.1));
        break;
      case kExitProgram:
        // Yes is kept rare because it ends the program and sends the walk through start-up again.
        if (Chance(0.08))
          Answer(Cased('Y'));
        else
          queue_.push_back(Chance(0.5) ? key::kEsc : key::kEnter);  // on No
        break;
      case kAlignQuestion:
        if (Chance(0.6))
          Answer(Cased('Y'));
        else
          queue_.push_back(Chance(0.5) ? key::kEsc : Cased('N'));
        break;
      case kSavePrompt: {
        // 66 in 100 save the entry, 14 answer N, 15 answer E and 5 press Esc, so most filled forms
        // reach CheckFiles as a new record.
        const int r = Pick(100);
        if (r < 66)
          Answer(Cased('Y'));
        else if (r < 80)
          Answer(Cased('N'));
        else if (r < 95)
          Answer(Cased('E'));
        else
          queue_.push_back(key::kEsc);
        break;
      }
      case kPrintPrompt:
        Answer(Cased(Chance(0.55) ? 'Y' : 'N'), !Chance(0.05));
        break;
      case kRevisePrompt: {
        const int r = Pick(100);
        if (r < 25)
          Answer(Cased('Y'));
        else if (r < 75)
          Answer(Cased('N'));
        else if (r < 90)
          Answer(Cased('E'));
        else
          queue_.push_back(key::kEsc);
        break;
      }
      case kCopiesPrompt: {
        // "1" is in the list three times out of 15, which gives it a fifth of the draws. Most of
        // the others are odd on purpose: empty, zero, signed, with a point, a blank or a letter.
        static const std::vector<std::string> kCounts{"1",  "1", "2",  "3",  "1",  "0",  "",  ".5",
                                                      "12", "a", "1E", "-1", " 5", "00", "2x"};
        for (char c : PickOf(kCounts)) queue_.push_back(static_cast<unsigned char>(c));
        queue_.push_back(Chance(0.9) ? key::kEnter : key::kTab);
        break;
      }
      case kRecordViewer:
        queue_.push_back(Chance(0.85) ? key::kSpace : RandomKey());
        break;
      case kReviewMenu:
        if (Chance(0.15)) queue_.push_back(Chance(0.5) ? key::kEsc : key::kEnter);
        ChooseWeighted("BFPSVE", {4, 4, 4, 4, 4, 2});
        break;
      case kSessionMenu:
        ChooseWeighted("BFPSVRE", {3, 3, 3, 3, 3, 8, 1});
        // R has 8 of the 24 parts, because the Review menu is reached through it. In the Print
        // File menu T gets 9 of 25 for the same reason.
        break;
      case kPrintFileMenu:
        if (Chance(0.05))
          queue_.push_back(key::kEsc);
        else
          ChooseWeighted("BFPSVTE", {3, 3, 3, 3, 3, 9, 1});
        break;
      case kAddressChoice:
        if (Chance(0.05))
          queue_.push_back(key::kEsc);
        else
          Choose(Chance(0.5) ? 'P' : 'B');
        break;
      case kDiskChoice:
        if (Chance(0.05))
          queue_.push_back(key::kEsc);
        else
          Choose(Chance(0.5) ? '3' : '5');
        break;
      case kField:
        TypeText(36);
        break;
      case kMainMenu:
        if (Chance(0.05)) {
          queue_.push_back(Chance(0.5) ? key::kF2 : key::kF3);
        } else if (Chance(0.03)) {
          queue_.push_back(key::kEsc);
        } else {
          ChooseWeighted("AFSVPLE", {18, 12, 16, 12, 24, 8, 8});
        }
        break;
      default:
        // Taken by the pauses that a key ends, by the printing screens and by a screen that is not
        // known, which is -1.
        queue_.push_back(RandomKey());
    }
  }

  // The context: the first screen of the table that is shown and acted on.
  static int ContextOf(const std::array<bool, kMarks>& on) {
    // The trap dialogs run inside whatever wait they interrupted, over its screen.
    if (on[kPortChange]) return kPortChange;
    // Tested ahead of the loop, which would otherwise find the question or menu underneath first
    // if it has a lower number, and keys would be planned for a dialog that is not listening.
    if (on[kSizeChange]) return kSizeChange;
    for (int i = 0; i < kMissing; ++i)
      if (on[i]) {
        return i;
      }
    if (on[kField]) return kField;
    if (on[kMainMenu]) return kMainMenu;
    return -1;
  }

  std::optional<Key> Next(std::optional<TimePoint> deadline) {
    // The terminal asks here for every key. No value means that no key comes: with a deadline the
    // wait runs out, and with none the program's run ends with -1.
    if (keys_ >= budget_) return std::nullopt;
    Drain();
    const std::array<bool, kMarks> on = look_.Of(s_.screen());
    for (int i = 0; i < kMarks; ++i) {
      // Looks for the change from hidden to shown, so a screen that stays up for many keys counts
      // once and its form is noted once.
      if (on[i] && !shown_[i]) {
        ++totals_.reached[i];
        if (i == kSavePrompt) NoteSaveQuestion();
        if (i == kUnknownError) Fail("the program met a failure it has no code for");
      }
      shown_[i] = on[i];
    }
    if (key_taken_) {
      // The checks run at the first request after a key, when its effects are there to see, and
      // are not repeated at every look for a key during a long print.
      key_taken_ = false;
      CheckBottomRows(on);
      CheckFiles();
    }
    // A deadline that has already passed means that the program is just looking for a key and will
    // not wait.
    const bool checking = deadline && *deadline <= s_.clock().Now();
    if (checking) {
      // Work in progress looks for keys typed meanwhile: now and then there is one.
      if (!Chance(0.03)) return std::nullopt;
      // Taken past the queue, so the keys planned for the screen are kept.
      return Take(PickOf(
          std::vector<Key>{key::kF2, key::kF3, key::kEsc, key::kEnter, key::kSpace, RandomKey()}));
    }
    if (deadline && Chance(0.6)) return std::nullopt;  // let a timed pause run out

    Inject(on);
    const int ctx = ContextOf(on);
    ++totals_.keys_in[ctx + 1];
    run_ = ctx == run_ctx_ ? run_ + 1 : 1;
    run_ctx_ = ctx;
    totals_.longest[ctx + 1] = std::max(totals_.longest[ctx + 1], run_);
    // Keys planned for another screen are dropped. planned_for_ starts at -2, which is no context,
    // so the first request always makes a plan.
    if (ctx != planned_for_) queue_.clear();
    if (queue_.empty()) {
      planned_for_ = ctx;
      // The traps are on in every menu and question after start-up.
      if (ctx != kField && Chance(0.03)) queue_.push_back(Chance(0.5) ? key::kF2 : key::kF3);
      // Puts at least one key in the queue whatever the context, which the front() below depends
      // on.
      Plan(ctx);
    }
    if (Chance(0.004)) Storm();
    Key k = queue_.front();
    queue_.pop_front();
    // The planned key is already off the queue, so the random one replaces it and does not just
    // come before it.
    if (Chance(0.05)) k = RandomKey();
    return Take(k);
  }

  Key Take(Key k) {
    ++keys_;
    key_taken_ = true;
    // The slot is written before the count goes up, so a crash report does not read a slot that
    // has not been filled yet.
    g_watch.ring[g_watch.count % kHistory] = k;
    ++g_watch.count;
    Watchdog::Touch();
    return k;
  }

  const std::uint64_t seed_;
  const long budget_;
  Totals& totals_;
  std::mt19937_64 rng_;
  Scenario s_;
  std::unique_ptr<SmallDisk> disk_;
  std::string no_disk_;  // why there is no disk
  TempDir port_dir_{"tagger-soak-port"};
  std::string fifo_;
  int reader_ = -1;
  std::thread resumer_;
  std::atomic<long> resumed_{0};
  std::string odd_session_;  // a session file replaced by a directory or a FIFO
  struct NoSink final : FailureSink {
    Resolution Fail(int) override { return Resolution::kContinue; }
  } other_sink_;
  std::unique_ptr<RecordFiles> other_;  // a second copy's hold on the directory
  Port port_ = kPortMissing;
  std::optional<int> status_;
  bool disk_full_ = false, read_only_ = false;

  Look look_;
  std::array<bool, kMarks> shown_{};
  // One for each kind, in the order of kKinds; a kind added there needs a place here.
  std::array<Tracked, 5> files_;
  std::array<Cell, 160> bottom_{};
  bool started_ = false;
  bool key_taken_ = false;
  long keys_ = 0;
  std::deque<Key> queue_;
  int planned_for_ = -2;
  int run_ctx_ = -2;
  long run_ = 0;

 public:
  long keys() const { return keys_; }
};

// Seeds and keys of the full soak: 200,000 keys.
constexpr std::uint64_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr long kKeysPerSeed = 25000;

TEST(Soak, RandomKeys) {
  std::vector<std::uint64_t> seeds(std::begin(kSeeds), std::end(kSeeds));
  long budget = kKeysPerSeed;
  const bool replay = std::getenv("TAGGER_SOAK_SEED") != nullptr;
  // A replay runs just the one seed, which is read as a decimal number.
  if (replay) seeds = {std::strtoull(std::getenv("TAGGER_SOAK_SEED"), nullptr, 10)};
  if (const char* k = std::getenv("TAGGER_SOAK_KEYS")) budget = std::strtol(k, nullptr, 10);

  Totals totals;
  std::string no_disk;
  // Before the watchdog's thread starts: a user namespace needs a lone thread.
  SmallDisk::NamespaceRefused();
  const auto start = Steady::now();
  {
    // The inner scope ends the watchdog before the summary, which takes no keys. Each Walk is
    // destroyed inside the loop, while the watchdog still runs.
    Watchdog watchdog;
    for (std::uint64_t seed : seeds) {
      Walk walk(seed, budget, totals);
      if (!walk.has_disk()) no_disk = walk.no_disk();
      walk.Run();
      totals.keys += walk.keys();
      // Stops at the first seed that fails, so its report is not buried under those of later
      // walks.
      if (::testing::Test::HasFailure()) break;
    }
  }
  const double wall = std::chrono::duration<double>(Steady::now() - start).count();

  std::ostringstream out;
  out << "soak: " << totals.keys << " keys over " << seeds.size() << " seeds in " << wall << " s; "
      << totals.restarts << " restarts, " << totals.saves << " saves checked (" << totals.taken_back
      << " taken back), " << totals.printed << " bytes printed\n";
  out << "screens reached:\n";
  for (int i = 0; i < kMarks; ++i)
    out << "  " << kMarkTable[i].name << ": " << totals.reached[i] << "\n";
  out << "keys typed, by the screen they were typed at (most in a row):\n";
  // Starts at -1 for the keys typed at no known screen, which are stored at index 0.
  for (int i = -1; i < kMarks; ++i)
    if (totals.keys_in[i + 1])
      out << "  " << (i < 0 ? "(none of these)" : kMarkTable[i].name) << ": "
          << totals.keys_in[i + 1] << " (" << totals.longest[i + 1] << ")\n";
  out << "faults injected:\n";
  for (const auto& [name, n] : totals.faults) out << "  " << name << ": " << n << "\n";
  std::cout << out.str();

  // A single seed cannot be expected to reach every screen, so a replay ends here, as does a run
  // that has already failed.
  if (replay || ::testing::Test::HasFailure()) return;
  for (int i = 0; i < kMarks; ++i) {
    if (kMarkTable[i].required) {
      EXPECT_GT(totals.reached[i], 0) << "never reached: " << kMarkTable[i].name;
    }
  }
  // The walks ran, but without a disk to fill: the test has not shown all it is for.
  if (!no_disk.empty()) GTEST_SKIP() << no_disk << " (the walks ran without disk faults)";
  // Not marked as required in the table because it takes a small disk; without one the test has
  // been skipped before this line.
  EXPECT_GT(totals.reached[kDiskFull], 0) << "never reached: Disk Is Full";
}

}  // namespace
}  // namespace tagger::testing
