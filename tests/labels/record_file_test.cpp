// SPDX-License-Identifier: MIT
// Record lines, file names of the kinds, and appending records on a disk that
// fills up or turns read-only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "base/sys_calls.hpp"
#include "labels/record.hpp"
#include "records/field_reader.hpp"
#include "records/record_files.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {
namespace {

// Checks the table behind Info and KindOfFile one kind at a time. The .DB and .TMP names of a kind
// share one stem, and the field count is the number of fields RecordLine writes for it.
TEST(RecordFiles, NamesAndFieldCounts) {
  const std::tuple<Kind, const char*, int, const char*> kinds[] = {
      {Kind::kPersonal, "PERSONAL.DB", 6, "PERSONAL.TMP"},
      {Kind::kBusiness, "BUSINESS.DB", 7, "BUSINESS.TMP"},
      {Kind::kFreestyle, "FREESTYL.DB", 5, "FREESTYL.TMP"},
      {Kind::kSoftware, "SOFTWARE.DB", 7, "SOFTWARE.TMP"},
      {Kind::kVideo, "VIDEO.DB", 5, "VIDEO.TMP"}};
  for (auto [kind, master, count, session] : kinds) {
    EXPECT_EQ(Info(kind).master, master);
    EXPECT_EQ(Info(kind).session, session);
    EXPECT_EQ(Info(kind).field_count, count) << master;
    // Either file name leads back to the kind; other names to none.
    EXPECT_EQ(KindOfFile(master), &Info(kind));
    // Compares addresses, not contents, so Info and KindOfFile have to hand out the same entry.
    EXPECT_EQ(KindOfFile(session), &Info(kind));
  }
  // The whole name has to match: a known stem without its extension is refused, and so is a known
  // extension on a foreign stem.
  EXPECT_EQ(KindOfFile("PERSONAL"), nullptr);
  EXPECT_EQ(KindOfFile("OTHER.TMP"), nullptr);
}

// The int beside each record is how many of its leading fields are written. The third has seven
// fields but a count of 6, so "dropped" never reaches the file. Its other values show that blanks
// and commas inside the quotes survive the round trip.
TEST(RecordFiles, LinesReadBackAsWritten) {
  const std::pair<Fields, int> records[] = {
      {{"ACME", "", "", "", "Mesa", "AZ", "85201"}, 7},
      {{"", "", "", "", "", "", ""}, 5},
      {{"  Jane  ", "1, Elm St", "", "Town, Shire", "ZZ", "00001", "dropped"}, 6},
  };
  EXPECT_EQ(RecordLine(records[0].first, 7),
            "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n");
  EXPECT_EQ(RecordLine(records[1].first, 5), "\"\",\"\",\"\",\"\",\"\"\r\n");

  std::string file;
  // Records of 7, 5 and 6 fields run together in one text, so the reader has to cross line ends
  // between fields without being told where a record stops.
  for (const auto& [f, n] : records) file += RecordLine(f, n);
  std::size_t pos = 0;
  FieldReader reader([&](char* buf, std::size_t cap) -> ssize_t {
    // Since pos never passes the size, the subtraction cannot wrap. Once all is handed out n is 0,
    // which tells the reader the data has ended, as read() does.
    std::size_t n = std::min(cap, file.size() - pos);
    file.copy(buf, n, pos);
    pos += n;
    return static_cast<ssize_t>(n);
  });
  for (const auto& [f, n] : records)
    for (int i = 0; i < n; ++i) EXPECT_EQ(reader.ReadField(), f[i]) << i;
  EXPECT_TRUE(reader.AtEnd());
}

// Answers every failure as told and notes its code.
struct Sink final : FailureSink {
  std::vector<Failure> codes;
  std::function<Resolution()> answer = [] { return Resolution::kContinue; };
  Resolution Fail(Failure code) override {
    codes.push_back(code);
    return answer();
  }
};

// A file that cannot be opened gives an empty string, so a comparison with "" holds for a missing
// file as well as an empty one.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class AppendOnSmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<SmallDisk>(dir_, 64 * 1024);
    if (!disk_->ok()) GTEST_SKIP() << disk_->why();
  }
  void TearDown() override { disk_.reset(); }
  TempDir temp_{"tagger-disk"};
  std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<SmallDisk> disk_;
  Sink sink_;
};

TEST_F(AppendOnSmallDisk, PartialWriteIsCutBack) {
  // The file's last page has room for only part of the line, so the write
  // stops short when the disk is full.
  // (Whole records: a shorter one would be completed first.)
  const std::string before = "\"" + std::string(4068, 'x') + "\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  std::ofstream(dir_ / "BUSINESS.DB", std::ios::binary) << before;
  disk_->Fill();
  const std::string line = "\"ACME\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n";

  RecordFiles ch(sink_, dir_);
  std::string seen;
  sink_.answer = [&] {
    seen = Slurp(dir_ / "BUSINESS.DB");
    disk_->Free();
    return Resolution::kRetry;
  };
  ch.OpenAppend(1, "BUSINESS.DB");
  ch.AppendLine(1, line);
  ch.Close(1);
  EXPECT_EQ(sink_.codes, std::vector<Failure>{code::kDiskFull});
  EXPECT_EQ(seen, before);  // nothing half-written while the message shows
  EXPECT_EQ(Slurp(dir_ / "BUSINESS.DB"), before + line);
}

// The program killed where a part-written record would be cut back: no part of
// the record is in the file, because the space was reserved before the write.
TEST_F(AppendOnSmallDisk, KillAfterAShortWriteLeavesNoPartRecord) {
  const std::string before = "\"" + std::string(4054, 'x') + "\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  ASSERT_EQ(before.size(), 4076u);  // 20 bytes free on the last page
  std::ofstream(dir_ / "BUSINESS.DB", std::ios::binary) << before;
  disk_->Fill();
  struct KilledAtCutBack final : sys::Calls {
    int Ftruncate(int, off_t) override { return ::raise(SIGKILL); }
  };
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    KilledAtCutBack killed;
    sys::Install(&killed);
    RecordFiles ch(sink_, dir_);
    ch.OpenAppend(1, "BUSINESS.DB");
    ch.AppendLine(
        1, "\"Pat Example\",\"123 Imaginary Lane\",\"\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r\n");
    ::_exit(sink_.codes == std::vector<Failure>{code::kDiskFull} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(Slurp(dir_ / "BUSINESS.DB"), before);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // the disk full was told
}

TEST_F(AppendOnSmallDisk, FailuresAndTheirCodes) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Failure code;
  };
  const Case cases[] = {
      {"full", [&] { disk_->Fill(); }, code::kDiskFull},
      {"read-only", [&] { ASSERT_TRUE(disk_->ReadOnly(true)); }, code::kPermissionDenied},
  };
  for (const Case& c : cases) {
    c.arrange();
    sink_.codes.clear();
    RecordFiles ch(sink_, dir_);
    ch.OpenAppend(1, "VIDEO.DB");
    ch.AppendLine(1, "\"T\",\"\",\"\",\"\",\"\"\r\n");
    ch.Close(1);
    ASSERT_FALSE(sink_.codes.empty()) << c.name;
    EXPECT_EQ(sink_.codes.front(), c.code) << c.name;
    // Told to go on, the file holds nothing at all.
    EXPECT_EQ(Slurp(dir_ / "VIDEO.DB"), "") << c.name;
    disk_->ReadOnly(false);
    disk_->Free();
    std::filesystem::remove(dir_ / "VIDEO.DB");
  }
}

TEST(AppendLine, DirectoryGoneIsDiskNotReady) {
  TempDir temp{"tagger-gone"};
  std::filesystem::path dir = temp.path();
  std::filesystem::remove(dir);
  Sink sink;
  RecordFiles ch(sink, dir);
  ch.OpenAppend(1, "PERSONAL.DB");
  EXPECT_EQ(sink.codes, std::vector<Failure>{code::kDiskNotReady});
  EXPECT_FALSE(ch.IsOpen(1));
}

}  // namespace
}  // namespace tagger::testing
