// SPDX-License-Identifier: MIT
// The directory lock at start-up: a copy that starts while another copy is
// deleting the session files (holding the lock exclusively) takes its shared
// lock later, before its first session file, so that a deletion by another copy
// afterwards keeps that file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "base/error_codes.hpp"
#include "base/sys_calls.hpp"
#include "base/unique_fd.hpp"
#include "records/record_files.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

struct Sink final : FailureSink {
  std::vector<Failure> codes;
  Resolution Fail(Failure c) override {
    codes.push_back(c);
    return Resolution::kContinue;
  }
};

// Counts the lock calls, which go to the kernel as they are.
struct CountedLocks final : sys::Calls {
  int Flock(int fd, int op) override {
    ++calls;
    return sys::Calls::Flock(fd, op);
  }
  int calls = 0;
};

TEST(SessionLock, CopyStartedDuringADeletionHoldsTheLockBeforeItWrites) {
  TempDir temp{"tagger-lock"};
  const std::filesystem::path dir = temp.path();
  CountedLocks locks;
  sys::Install(&locks);
  // Another copy is deleting: it holds the lock exclusively.
  UniqueFd deleting(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(deleting.get(), LOCK_EX), 0);
  Sink sink;
  RecordFiles starting(sink, dir);
  // It waited a little, without spinning, and went on.
  EXPECT_GT(locks.calls, 1);
  EXPECT_LE(locks.calls, 10);
  deleting.reset();  // that deletion is over

  starting.OpenAppend(3, "VIDEO.TMP");
  starting.AppendLine(3, "\"T\",\"\",\"\",\"\",\"\"\r\n");
  starting.Close(3);

  // A third copy asks to delete the session files: they are in use.
  Sink other_sink;
  RecordFiles other(other_sink, dir);
  other.DeleteTmpFiles();
  sys::Install(nullptr);
  EXPECT_EQ(other_sink.codes, std::vector<Failure>{code::kFilesInUse});
  EXPECT_TRUE(std::filesystem::exists(dir / "VIDEO.TMP"));
  EXPECT_TRUE(sink.codes.empty());
}

}  // namespace
}  // namespace tagger::testing
