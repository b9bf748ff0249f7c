// SPDX-License-Identifier: MIT
// The record files' failure side: which code each failing operation hands
// over, and what a retry or a skip leaves in the files.
#include "records/record_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "base/error_codes.hpp"
#include "printer/printer.hpp"
#include "support/failing_calls.hpp"
#include "support/failure_log.hpp"
#include "support/temp_dir.hpp"

namespace tagger {
namespace {

using testing::FailureLog;
using testing::TempDir;

namespace fs = std::filesystem;

class RecordFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { files_ = std::make_unique<RecordFiles>(sink_, dir_); }

  TempDir temp_{"tagger-records"};
  fs::path dir_ = temp_.path();
  FailureLog sink_;
  std::unique_ptr<RecordFiles> files_;
};

TEST(FileCodes, ErrnoOfRecordFiles) {
  struct Case {
    int err;
    bool writing;
    Failure code;
  } cases[] = {
      {ENOENT, false, code::kFileNotFound},    {ENOENT, true, code::kDiskNotReady},
      {ENOSPC, true, code::kDiskFull},         {EDQUOT, true, code::kDiskFull},
      {EFBIG, true, code::kDiskFull},          {EROFS, true, code::kPermissionDenied},
      {EACCES, true, code::kPermissionDenied}, {EPERM, true, code::kPermissionDenied},
      {ENOMEDIUM, true, code::kDiskNotReady},  {EIO, true, code::kDiskMedia},
      {EIO, false, code::kDiskMedia},          {EBADF, true, code::kBadFileNumber},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorCode(c.err, c.writing), c.code) << c.err;
}

TEST_F(RecordFilesTest, ChannelMisuse) {
  files_->AppendLine(1, "x\r\n");  // never opened
  files_->ReadField(3);
  files_->OpenAppend(1, "A.DB");
  files_->OpenAppend(1, "B.DB");
  files_->OpenRead(3, "MISSING.TMP");
  files_->OpenAppend(2, "C.DB");  // the printer's number
  EXPECT_EQ(sink_.codes, (std::vector<Failure>{code::kBadFileNumber, code::kBadFileNumber,
                                               code::kFileAlreadyOpen, code::kFileNotFound,
                                               code::kBadFileNumber}));
}

TEST_F(RecordFilesTest, RecordFileFailures) {
  files_->OpenRead(1, "NONE.DB");
  files_->DeleteTmpFiles();  // none there
  files_->OpenAppend(3, "gone/X.TMP");
  EXPECT_EQ(sink_.codes,
            (std::vector<Failure>{code::kFileNotFound, code::kFileNotFound, code::kDiskNotReady}));
  EXPECT_FALSE(files_->IsOpen(1));
  EXPECT_FALSE(files_->IsOpen(3));
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(RecordFilesTest, SpecialFilesStandingForRecordFiles) {
  // Each is met at once, without blocking, with the missing-file or the disk
  // message; nothing is read from or written to it.
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.DB").c_str(), 0644), 0);
  fs::create_directory(dir_ / "DIR.DB");
  fs::create_symlink("/dev/null", dir_ / "NULL.DB");
  struct Case {
    const char* name;
    bool append;
    Failure code;
  } cases[] = {
      {"FIFO.DB", false, code::kFileNotFound}, {"FIFO.DB", true, code::kDiskMedia},
      {"DIR.DB", false, code::kFileNotFound},  {"DIR.DB", true, code::kDiskMedia},
      {"NULL.DB", false, code::kFileNotFound}, {"NULL.DB", true, code::kDiskMedia},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.append ? " append" : " read"));
    sink_.codes.clear();
    if (c.append)
      files_->OpenAppend(1, c.name);
    else
      files_->OpenRead(1, c.name);
    EXPECT_EQ(sink_.codes, std::vector<Failure>{c.code});
    EXPECT_FALSE(files_->IsOpen(1));
  }
}

TEST_F(RecordFilesTest, TornTailIsEndedBeforeTheNextRecord) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "\"new\"\r\n"},
      {"\"a\"\r\n", "\"a\"\r\n\"new\"\r\n"},
      {"\"a\"\n", "\"a\"\n\"new\"\r\n"},                      // LF alone is a line end
      {"\"a\"\r\n\"hal", "\"a\"\r\n\"hal\"\r\n\"new\"\r\n"},  // cut by a crash
      {"\"a\"\r", "\"a\"\r\r\n\"new\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::ofstream(dir_ / "T.DB", std::ios::binary) << c.before;
    files_->OpenAppend(1, "T.DB");
    files_->AppendLine(1, "\"new\"\r\n");
    files_->Close(1);
    EXPECT_EQ(FileText(dir_ / "T.DB"), c.after);
  }
  EXPECT_TRUE(sink_.codes.empty());
}

// A file that may be written but not read is still appended to; any other
// refusal is reported, and nothing is written.
TEST_F(RecordFilesTest, OpenForAppendFallsBackToWriteOnlyOnlyWhenReadingIsRefused) {
  struct Case {
    int read_write_errno;        // what the open for reading and appending meets
    std::vector<Failure> codes;  // of the open, then of the append
    const char* after;
  } cases[] = {
      {EACCES, {}, "\"new\"\r\n"},
      {ENOENT, {code::kDiskNotReady, code::kBadFileNumber}, ""},
      {EROFS, {code::kPermissionDenied, code::kBadFileNumber}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_write_errno);
    fs::remove(dir_ / "W.DB");
    sink_.codes.clear();
    testing::FailingCalls calls;
    calls.open_fails = [&](int flags) {
      return (flags & O_ACCMODE) == O_RDWR ? c.read_write_errno : 0;
    };
    files_->OpenAppend(1, "W.DB");
    files_->AppendLine(1, "\"new\"\r\n");
    files_->Close(1);
    EXPECT_EQ(sink_.codes, c.codes);
    EXPECT_EQ(fs::exists(dir_ / "W.DB") ? FileText(dir_ / "W.DB") : "", c.after);
  }
}

// A file system that cannot reserve the space ahead still gets the record,
// written and cut back as before; a reservation refused for want of space is
// the full disk, and nothing of the record is written.
TEST_F(RecordFilesTest, ReservationNotSupportedStillSavesAndNoSpaceIsADiskFull) {
  struct Case {
    int err;
    std::vector<Failure> codes;
    const char* after;
  } cases[] = {
      {EOPNOTSUPP, {}, "\"new\"\r\n"}, {ENOSYS, {}, "\"new\"\r\n"},     {EINVAL, {}, "\"new\"\r\n"},
      {ENODEV, {}, "\"new\"\r\n"},     {ENOSPC, {code::kDiskFull}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    fs::remove(dir_ / "R.DB");
    sink_.codes.clear();
    files_->OpenAppend(1, "R.DB");
    {
      testing::FailingCalls calls;
      calls.fallocate_fails = c.err;
      files_->AppendLine(1, "\"new\"\r\n");
    }
    files_->Close(1);
    EXPECT_EQ(sink_.codes, c.codes);
    EXPECT_EQ(FileText(dir_ / "R.DB"), c.after);
  }
}

// An undone save cuts each file back to its length when the save began, and
// only a file that grew past it: one cut shorter meanwhile by other means, or a
// session file deleted meanwhile, is left as it is.
TEST_F(RecordFilesTest, UndoCutsBackOnlyWhatGrewSinceTheSaveBegan) {
  struct Case {
    int cut_to;           // the master cut to this size after the append; -1: not cut
    bool delete_session;  // the session file deleted after its append
    const char* master;   // afterwards
    bool session_exists;
  } cases[] = {
      {-1, false, "\"old\"\r\n", true},
      {3, false, "\"ol", true},
      {-1, true, "\"old\"\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cut_to) + (c.delete_session ? " deleted" : ""));
    std::ofstream(dir_ / "M.DB", std::ios::binary | std::ios::trunc) << "\"old\"\r\n";
    fs::remove(dir_ / "M.TMP");
    files_->BeginSave("M.DB", "M.TMP");
    EXPECT_TRUE(fs::exists(dir_ / "M.JNL"));
    files_->OpenAppend(1, "M.DB");
    files_->AppendLine(1, "\"new\"\r\n");
    files_->Close(1);
    files_->OpenAppend(3, "M.TMP");
    files_->AppendLine(3, "\"new\"\r\n");
    files_->Close(3);
    if (c.cut_to >= 0) fs::resize_file(dir_ / "M.DB", static_cast<std::uintmax_t>(c.cut_to));
    if (c.delete_session) fs::remove(dir_ / "M.TMP");
    EXPECT_TRUE(files_->UndoSave());
    EXPECT_EQ(FileText(dir_ / "M.DB"), c.master);
    EXPECT_EQ(fs::exists(dir_ / "M.TMP"), c.session_exists);
    if (c.session_exists) {
      EXPECT_EQ(FileText(dir_ / "M.TMP"), "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "M.JNL"));
    EXPECT_FALSE(files_->InSave());
  }
  EXPECT_TRUE(sink_.codes.empty());
}

// A batch run holds printed lines back; a record file's failure is reported
// only after they went out, as they were printed before it.
TEST_F(RecordFilesTest, HeldPrinterLinesGoOutBeforeAFailureIsReported) {
  const fs::path out = dir_ / "printer.out";
  std::ofstream(out).flush();
  Printer printer(sink_, PortTable::AllTo(out.string()));
  files_->BeforeFailure([&printer] { printer.FlushHeld(); });  // as the program wires them
  printer.OpenPort(Port::kLpt1);
  std::string printed_when_failed;
  sink_.answer = [&](Failure) {
    printed_when_failed = FileText(out);
    return Resolution::kContinue;
  };
  {
    Printer::BatchHolding holding(printer, nullptr);
    Printer::Label label(printer, 2);
    printer.PrintLine("one");
    printer.PrintLine("two");
    EXPECT_EQ(FileText(out), "");  // held
    files_->ReadField(1);          // never opened
  }
  EXPECT_EQ(sink_.codes, std::vector<Failure>{code::kBadFileNumber});
  EXPECT_EQ(printed_when_failed, "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace tagger
