// SPDX-License-Identifier: MIT
// Which inputs are record files, and the printer bytes a record file gives.
#include "proof/label_source.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/label_bytes.hpp"

namespace tagger::proof {
namespace {

TEST(RecordKindOf, NamesAsTheProgramWritesThem) {
  // clang-format off
  const std::pair<const char*, std::string_view> kNames[] = {
      {"PERSONAL.DB", "PERSONAL.DB"}, {"BUSINESS.TMP", "BUSINESS.DB"}, {"labels/FREESTYL.DB", "FREESTYL.DB"},
      {"/a/b/SOFTWARE.TMP", "SOFTWARE.DB"}, {"VIDEO.DB", "VIDEO.DB"},
      // Anything else is a printer stream.
      {"personal.db", ""}, {"PERSONAL.DBX", ""}, {"XPERSONAL.DB", ""}, {"PERSONAL", ""},
      {"PERSONAL.DB/x", ""}, {"printer.out", ""}, {"", ""},
  };
  // clang-format on
  for (const auto& [name, kind] : kNames) EXPECT_EQ(RecordKindOf(name), kind) << name;
}

std::string BytesOf(std::string_view records, std::string_view kind, LabelSize size) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], records.data(), records.size()), static_cast<ssize_t>(records.size()));
  close(fds[1]);
  std::string out;
  EXPECT_EQ(ReadPrinterBytes(fds[0], kind, size, [&](std::string_view b) { out += b; }), 0);
  close(fds[0]);
  return out;
}

TEST(ReadPrinterBytes, RecordsLaidOutAsPrintFileSendsThem) {
  const Fields a{"Pat Example", "1 Imaginary Lane", "", "Nowhere", "ZZ", "00000", ""};
  const Fields b{"Lee Sample", "", "", "Fictionville", "QQ", "99999", ""};
  // LF alone ends a record too; a short last record reads with the rest empty.
  const std::string records =
      "\"Pat Example\",\"1 Imaginary Lane\",\"\",\"Nowhere\",\"ZZ\",\"00000\"\r\n"
      "\"Lee Sample\",\"\",\"\",\"Fictionville\",\"QQ\",\"99999\"\n"
      "\"Short\",\"\"\r\n";
  EXPECT_EQ(BytesOf(records, Info(Kind::kPersonal).master, kOneAndHalfInch),
            testing::LabelCopyBytes(Kind::kPersonal, a, kOneAndHalfInch, false) +
                testing::LabelCopyBytes(Kind::kPersonal, b, kOneAndHalfInch, false) +
                testing::LabelCopyBytes(Kind::kPersonal, Fields{"Short"}, kOneAndHalfInch, false));
  // Software in 2-3/4 Inch takes the wide layout, never the diskette one elsewhere.
  const Fields sw{"Nowhere Writer", "1.0", "", "Program Disk", "1", "", "Fictional Co."};
  const std::string line =
      "\"Nowhere Writer\",\"1.0\",\"\",\"Program Disk\",\"1\",\"\",\"Fictional Co.\"\r\n";
  EXPECT_EQ(BytesOf(line, Info(Kind::kSoftware).master, kTwoAndThreeQuarterInch),
            testing::LabelCopyBytes(Kind::kSoftware, sw, kTwoAndThreeQuarterInch, true));
  EXPECT_EQ(BytesOf(line, Info(Kind::kSoftware).master, kOneInch),
            testing::LabelCopyBytes(Kind::kSoftware, sw, kOneInch, false));
  EXPECT_EQ(BytesOf("", Info(Kind::kVideo).master, kOneInch), "");
  // A stream passes as it is.
  EXPECT_EQ(BytesOf(line, "", kOneInch), line);
}

}  // namespace
}  // namespace tagger::proof
