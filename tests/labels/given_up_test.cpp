// SPDX-License-Identifier: MIT
// A save or a print that keeps failing is given up after its fourth message:
// the user is told what was not done and lands at "Revise This Entry?" with the
// entry still in the form; the two record files agree.
#include <gtest/gtest.h>
#include <linux/lp.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "base/sys_calls.hpp"

#include "labels/form_script.hpp"
#include "support/case_name.hpp"
#include "support/fifo_printer.hpp"
#include "support/played_status.hpp"

namespace tagger::testing {
namespace {

const std::string kOld = "\"old\",\"\",\"\",\"\",\"\"\r\n";
const std::string kNew = "\"one\",\"two\",\"\",\"four\",\"five\"\r\n";

struct GiveUpCase {
  const char* name;
  const char* broken;  // a directory where this record file should be; "" for none
  bool paper_out;      // the printer is out of labels
  const char* message;
  const char* given_up;
  std::string master, session;  // the files afterwards
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

class GiveUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(GiveUp, SaysWhatWasNotDoneAndKeepsTheEntry) {
  const GiveUpCase& c = GetParam();
  Scenario s;
  s.WriteFile("FREESTYL.DB", kOld);
  s.WriteFile("FREESTYL.TMP", kOld);
  if (*c.broken) {
    std::filesystem::remove(s.dir() / c.broken);
    std::filesystem::create_directory(s.dir() / c.broken);
  }
  if (c.paper_out) PlayStatus(s.ports(), [] { return LP_PSELECD | LP_PERRORP | LP_POUTPA; });
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, {"one", "two", "", "four", "five"});
  s.Keys({key::kEnter});  // Save: Yes
  if (c.paper_out) s.Keys({key::kEnter}).Type("1").Keys({key::kEnter});
  for (int i = 1; i <= 4; ++i) {
    s.Then([&, i] { EXPECT_EQ(s.Text(12, 31, 44), c.message) << "message " << i; });
    s.Keys({key::kEsc});
  }
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), c.given_up);
    EXPECT_EQ(s.ColorAt(12, 31), "0/3");
    EXPECT_EQ(s.File("FREESTYL.DB"), c.master);  // agreed before the user answers
  });
  s.Keys({'x', key::kEsc});  // only Esc answers it
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?");
    EXPECT_EQ(s.Text(4, 43, 3), "one");                          // the form still holds the entry
    EXPECT_EQ(s.Text(21, 10, 3) + s.Text(21, 19, 3), "      ");  // Qty and Prn blank
  });
  s.Keys({key::kEsc});
  s.Then([&] { EXPECT_EQ(s.ColorAt(5, 4), "7/0"); });  // the main menu, bar on Freestyle
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.File("FREESTYL.DB"), c.master);
  EXPECT_EQ(s.File("FREESTYL.TMP"), c.session);  // "" for a directory
  EXPECT_EQ(s.Printed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GiveUp,
    ::testing::Values(GiveUpCase{"MasterWrite", "FREESTYL.DB", false,
                                 "Error: Cannot Write To Disk/Press [Esc]     ",
                                 "Given Up: Entry Not Saved/Press [Esc]       ", "", kOld},
                      // The master record this save appended is taken back.
                      GiveUpCase{"SessionWrite", "FREESTYL.TMP", false,
                                 "Error: Cannot Write To Disk/Press [Esc]     ",
                                 "Given Up: Entry Not Saved/Press [Esc]       ", kOld, ""},
                      GiveUpCase{"Printing", "", true,
                                 "Out Of Labels: Insert New Labels/Press [Esc]",
                                 "Given Up: Copies Not Printed/Press [Esc]    ", kOld + kNew,
                                 kOld + kNew}),
    tagger::testing::ByCaseName);

// A printer that is not there skips line after line in a single label; three
// copies would ask for Esc 18 times (each after a stall, on a stalled printer).
// The fourth box gives the copies up instead.
TEST(GiveUpPrinting, PrinterThatStaysAwayEndsTheCopiesAfterTheFourthBox) {
  Scenario s;
  FifoPrinter printer((s.dir() / "printer.fifo").string());
  printer.OpenReader();
  s.ports() = PortTable::AllTo(printer.path());
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, {"one", "two", "", "four", "five"});
  s.Keys({key::kEnter});                   // Save: Yes
  s.Then([&] { printer.CloseReader(); });  // unplugged, and it stays so
  s.Keys({key::kEnter}).Type("3").Keys({key::kEnter});
  int boxes = 0;
  for (int i = 1; i <= 4; ++i) {
    s.Then([&] { boxes += s.Text(14, 5, 11) == "Device Out:"; });
    s.Keys({key::kEsc});
  }
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), "Given Up: Copies Not Printed/Press [Esc]    ");
    EXPECT_EQ(s.Text(21, 10, 3) + s.Text(21, 19, 3), "      ");  // Qty and Prn blank
  });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?");
    EXPECT_EQ(s.Text(4, 43, 3), "one");  // the entry is still at hand
  });
  s.Keys({key::kEsc});
  s.Run();
  EXPECT_EQ(boxes, 4);
  EXPECT_EQ(s.File("FREESTYL.DB"), kNew);  // the save stands
}

// The session file's fsync fails (EIO) and the master file has turned
// read-only (EROFS) when its record is to be taken back.
class SessionSyncAndTakeBackFail final : public sys::Calls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    int fd = sys::Calls::Open(path, flags, mode);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  int Fsync(int fd) override { return Fails(fd, ".TMP", EIO) ? -1 : sys::Calls::Fsync(fd); }
  int Ftruncate(int fd, off_t length) override {
    return Fails(fd, ".DB", EROFS) ? -1 : sys::Calls::Ftruncate(fd, length);
  }

 private:
  bool Fails(int fd, std::string_view ending, int err) {
    if (!paths_[fd].ends_with(ending)) return false;
    errno = err;
    return true;
  }
  std::map<int, std::string> paths_;
};

// A take-back that fails is told as it is, and saving the same entry again
// adds it to the session file only: the master holds it once, also when
// another copy of the program saved a label of its own in between.
TEST(GiveUpSaving, TakeBackThatFailsLeavesTheRecordInTheMasterOnlyAndOnce) {
  const std::string other = "\"other\",\"\",\"\",\"\",\"\"\r\n";
  for (const bool meanwhile : {false, true}) {
    SCOPED_TRACE(meanwhile ? "another save meanwhile" : "alone");
    Scenario s;
    s.WriteFile("FREESTYL.DB", kOld);
    s.WriteFile("FREESTYL.TMP", kOld);
    SessionSyncAndTakeBackFail faults;
    sys::Install(&faults);
    s.StartUp().Keys({'f', key::kEnter});
    Fill(s, {"one", "two", "", "four", "five"});
    s.Keys({key::kEnter});                             // Save: Yes
    for (int i = 1; i <= 4; ++i) s.Keys({key::kEsc});  // "Cannot Write To Disk"
    s.Then([&] {
      EXPECT_EQ(s.Text(12, 31, 44), "Given Up: Saved In Master Only/Press [Esc]  ");
      EXPECT_EQ(s.File("FREESTYL.DB"), kOld + kNew);
      EXPECT_EQ(s.File("FREESTYL.TMP"), kOld);
      sys::Install(nullptr);  // the disk is mended
      if (meanwhile) s.WriteFile("FREESTYL.DB", kOld + kNew + other);
    });
    s.Keys({key::kEsc, key::kEnter});  // Revise: Yes, the same entry
    Fill(s, {"", "", "", "", ""});
    s.Keys({key::kEnter});  // Save: Yes
    s.Then([&] { EXPECT_EQ(s.Text(12, 31, 16), "Print Label Now?"); });
    s.Keys({key::kEsc, key::kEsc});
    s.Run();
    sys::Install(nullptr);
    EXPECT_EQ(s.File("FREESTYL.DB"), kOld + kNew + (meanwhile ? other : ""));
    EXPECT_EQ(s.File("FREESTYL.TMP"), kOld + kNew);
  }
}

}  // namespace
}  // namespace tagger::testing
