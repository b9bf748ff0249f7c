// SPDX-License-Identifier: MIT
// The failure list: numbers as the user knows them, and what it says of each
// code outside the error handler (the printer's "gone" column, the list commands' reasons).
#include "base/failure.hpp"

#include <gtest/gtest.h>

#include <set>

#include "base/error_codes.hpp"

namespace tagger {
namespace {

TEST(FailureList, NumbersAreDistinctAndAsShown) {
  std::set<int> numbers;
  for (const Failure f : kAllFailures) {
    EXPECT_GT(Number(f), 0);
    EXPECT_TRUE(numbers.insert(Number(f)).second) << Number(f);
  }
  EXPECT_EQ(Number(code::kDeviceTimeout), 24);
  EXPECT_EQ(Number(code::kFilesInUse), 75);
}

TEST(FailureList, ColumnsOfEachCode) {
  struct Case {
    Failure code;
    bool gone;
    const char* reason;
  } cases[] = {
      {code::kDeviceTimeout, true, ""},
      {code::kDeviceUnavailable, true, ""},
      {code::kDeviceFault, false, ""},
      {code::kOutOfPaper, false, ""},
      {code::kBadFileNumber, false, ""},
      {code::kFileNotFound, false, "not found, or not a regular file"},
      {code::kDiskFull, false, "the disk is full"},
      {code::kPermissionDenied, false, "permission denied, or a read-only disk"},
      {code::kDiskNotReady, false, "the directory or its disk is gone"},
      {code::kDiskMedia, false, "a disk error"},
      {code::kDeviceIo, false, "a disk error"},
      {code::kFilesInUse, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrinterGone(c.code), c.gone) << Number(c.code);
    EXPECT_EQ(CommandLineReason(c.code), c.reason) << Number(c.code);
  }
  EXPECT_FALSE(PrinterGone(Failure::kNone));
}

}  // namespace
}  // namespace tagger
