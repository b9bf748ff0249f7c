// SPDX-License-Identifier: MIT
// Saving a label while the disk fills up or turns read-only: the message on the
// prompt line, the retry after Esc, and files that only ever hold whole records.
#include <gtest/gtest.h>

#include "support/scenario.hpp"
#include "support/small_disk.hpp"

namespace tagger::testing {
namespace {

const Key Enter = key::kEnter, Esc = key::kEsc;
const std::string kRecord = "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n";

class SaveOnSmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<SmallDisk>(s.dir(), 64 * 1024);
    if (!disk_->ok()) GTEST_SKIP() << disk_->why();
    // The printer stays off the small disk, so it neither fills it nor keeps it
    // from turning read-only.
    s.ports() = PortTable::AllTo("/dev/null");
  }
  void TearDown() override { disk_.reset(); }

  // A business label typed up to its save question, then Yes to saving. When
  // the message shows, `mend` runs; Esc then retries. No printing, then leave.
  void SaveThrough(const std::string& message, std::function<void()> mend) {
    s.StartUp().Keys({'a', Enter, 'b', Enter});
    for (const char* f : {"ACME", "", "", "", "Mesa", "AZ", "85201"}) s.Type(f).Keys({Enter});
    s.Keys({Enter});
    s.Then([this, message] {
      EXPECT_EQ(s.Text(12, 31, 44), message);
      EXPECT_EQ(s.ColorAt(12, 31), "0/3");
    });
    s.Keys({'x', Enter});  // only Esc leaves the message
    s.Then([this, message, mend] {
      EXPECT_EQ(s.Text(12, 31, 44), message);
      mend();
    });
    s.Keys({Esc});
    s.Then([this] { EXPECT_EQ(s.Text(12, 31, 16), "Print Label Now?"); });
    s.Keys({'n', Enter, Esc});
    s.Run();
  }

  Scenario s;
  std::unique_ptr<SmallDisk> disk_;
};

class DiskFull : public SaveOnSmallDisk, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DiskFull, RetriedAfterSpaceIsFreed) {
  // The master file already holds this many bytes. With 4090 its last page has
  // room for a few bytes only, so the write would stop part way; with 100 the
  // master record would fit. Either way the save's journal, a new file, finds
  // the disk full before any record is written.
  // One whole record of the kind (a shorter one would be completed first).
  const std::string before =
      "\"" + std::string(GetParam() - 22, 'x') + "\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  s.WriteFile("BUSINESS.DB", before);
  disk_->Fill();
  SaveThrough("Error: Disk Is Full/Press [Esc]             ", [&] {
    // Nothing half-written while the message shows.
    EXPECT_EQ(s.File("BUSINESS.DB"), before);
    EXPECT_EQ(s.File("BUSINESS.TMP"), "");
    disk_->Free();
  });
  // Exactly one whole record more in each file.
  EXPECT_EQ(s.File("BUSINESS.DB"), before + kRecord);
  EXPECT_EQ(s.File("BUSINESS.TMP"), kRecord);
}

INSTANTIATE_TEST_SUITE_P(MasterSizes, DiskFull, ::testing::Values(4090, 100));

TEST_F(SaveOnSmallDisk, WriteProtectedIsRetriedAfterItIsLifted) {
  s.WriteFile("BUSINESS.DB", kRecord);
  ASSERT_TRUE(disk_->ReadOnly(true));
  SaveThrough("Error: Disk Is Write Protected/Press [Esc]  ", [&] {
    EXPECT_EQ(s.File("BUSINESS.DB"), kRecord);
    ASSERT_TRUE(disk_->ReadOnly(false));
  });
  EXPECT_EQ(s.File("BUSINESS.DB"), kRecord + kRecord);
  EXPECT_EQ(s.File("BUSINESS.TMP"), kRecord);
}

}  // namespace
}  // namespace tagger::testing
