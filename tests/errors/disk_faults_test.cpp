// SPDX-License-Identifier: MIT
// Record files on a disk that fills up, turns read-only or goes away: the
// message, the retry, and never half a record in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "errors/error_handler.hpp"
#include "support/app_rig.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "\"Old\",\"Record\"\r\n";

class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<SmallDisk>(dir_, 256 * 1024);
    if (!disk_->ok()) GTEST_SKIP() << disk_->why();
    std::ofstream(dir_ / "PERSONAL.DB", std::ios::binary) << kOld;
    rig_ = std::make_unique<AppRig>(PortTable::AllTo((dir_ / "printer").string()), dir_);
  }
  void TearDown() override {
    rig_.reset();
    disk_.reset();
  }
  std::string Db() const {
    std::ifstream in(dir_ / "PERSONAL.DB", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Fills the disk, then frees `spare` bytes again.
  void Fill(off_t spare) {
    std::string path = (dir_ / "filler").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    std::string chunk(65536, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    off_t size = ::lseek(fd, 0, SEEK_END);
    ASSERT_EQ(::ftruncate(fd, size > spare ? size - spare : 0), 0);
    ::close(fd);
  }
  void ReadOnly(bool on) { ASSERT_TRUE(disk_->ReadOnly(on)) << std::strerror(errno); }
  // Saves one record as the save prompt does.
  void Save(const std::string& record) {
    rig_->files.OpenAppend(1, "PERSONAL.DB");
    rig_->files.AppendLine(1, record);
    rig_->files.Close(1);
  }

  TempDir temp_{"tagger-disk"};
  fs::path dir_ = temp_.path();
  std::unique_ptr<SmallDisk> disk_;
  std::unique_ptr<AppRig> rig_;
};

TEST_F(DiskFaults, MessageThenRetryWritesTheWholeRecordOnce) {
  const std::string record = "\"" + std::string(20000, 'n') + "\",\"Zip\"\r\n";
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
    const char* message;
  } cases[] = {
      {"disk full part way", [&] { Fill(8192); }, [&] { fs::remove(dir_ / "filler"); },
       "Error: Disk Is Full/Press [Esc]             "},
      {"read-only", [&] { ReadOnly(true); }, [&] { ReadOnly(false); },
       "Error: Disk Is Write Protected/Press [Esc]  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ / "PERSONAL.DB", std::ios::binary) << kOld;
    AppRig& r = *rig_;
    c.spoil();
    std::string shown, meanwhile;
    r.Then([&] {
      shown = r.Text(12, 31, 44);
      meanwhile = Db();
      c.mend();
    });
    r.Keys({key::kEsc});
    Save(record);
    EXPECT_EQ(shown, c.message);
    // No half record while the user is asked; afterwards the whole one, once.
    EXPECT_TRUE(meanwhile == kOld) << meanwhile.size() << " bytes";
    EXPECT_TRUE(Db() == kOld + record) << Db().size() << " bytes";
    EXPECT_TRUE(r.script.Empty());
  }
}

TEST_F(DiskFaults, WorkingDirectoryGone) {
  AppRig& r = *rig_;
  fs::remove(dir_ / "PERSONAL.DB");
  fs::path sub = dir_ / "work";
  fs::create_directory(sub);
  RecordFiles ch(r.handler, sub);
  fs::remove(sub);
  std::string shown;
  r.Then([&] {
    shown = r.Text(12, 31, 44);
    fs::create_directory(sub);
  });
  r.Keys({key::kEsc});
  ch.OpenAppend(3, "PERSONAL.TMP");
  ch.AppendLine(3, kOld);
  ch.Close(3);
  EXPECT_EQ(shown, "Error: Drive Door Open/No Disk/Press [Esc]  ");
  std::ifstream in(sub / "PERSONAL.TMP", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kOld);
}

TEST_F(DiskFaults, DiskThatStaysFullLeavesForTheMainMenu) {
  AppRig& r = *rig_;
  Fill(0);
  int messages = 0;
  for (int i = 0; i <= ErrorHandler::kRetryLimit + 1; ++i) {
    r.Then([&] { messages += r.Text(12, 31, 19) == "Error: Disk Is Full"; });
    r.Keys({key::kEsc});
  }
  EXPECT_THROW(Save("\"" + std::string(9000, 'n') + "\"\r\n"), BackToMainMenu);
  EXPECT_EQ(messages, ErrorHandler::kRetryLimit + 1);
  EXPECT_EQ(Db(), kOld);
  EXPECT_FALSE(r.files.IsOpen(1));  // the next save opens it afresh
  fs::remove(dir_ / "filler");
  Save(kOld);
  EXPECT_EQ(Db(), kOld + kOld);
}

TEST_F(DiskFaults, SessionFilesThatCannotBeDeletedGiveUpTheExit) {
  Scenario s;
  std::ofstream(dir_ / "printer").flush();
  s.ports() = PortTable::AllTo((dir_ / "printer").string());
  SmallDisk session_disk(s.dir(), 64 * 1024);
  ASSERT_TRUE(session_disk.ok());
  s.WriteFile("PERSONAL.TMP", "x");
  ASSERT_TRUE(session_disk.ReadOnly(true));
  s.StartUp().Keys({key::kEsc, 'y', key::kEnter});  // "Kill Temp File?" Yes
  int messages = 0;
  for (int i = 0; i <= ErrorHandler::kRetryLimit; ++i) {
    s.Then(
        [&] { messages += s.Text(12, 31, 44) == "Error: Disk Is Write Protected/Press [Esc]  "; });
    s.Keys({key::kEsc});
  }
  // The give-up is told, on the prompt line, before the main menu comes back.
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), "Given Up: Temp Files Not Deleted/Press [Esc]");
    EXPECT_EQ(s.ColorAt(12, 31), "0/3");
  });
  s.Keys({key::kEsc});
  s.Then([&] {
    // The main menu again, tidied, with the printer open on its port.
    EXPECT_EQ(s.ColorAt(10, 4), "7/0");
    for (int row = 3; row <= 23; ++row) EXPECT_TRUE(s.AllColored(row, 27, 80, 1, 1)) << row;
    EXPECT_EQ(s.Text(19, 3, 22), "│ Port: LPT1         │");
  });
  // Leaving works as before: no deletion this time, then Yes to "Exit Program?".
  s.Keys({key::kEsc, key::kEnter, 'y', key::kEnter});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(messages, ErrorHandler::kRetryLimit + 1);
  EXPECT_TRUE(s.Exists("PERSONAL.TMP"));
  ::umount2(s.dir().c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace tagger::testing
