// SPDX-License-Identifier: MIT
// What the printer receives for every kind in every size, as exact bytes.
#include "support/label_bytes.hpp"

#include <gtest/gtest.h>

namespace tagger::testing {
namespace {

// Lines joined with CR LF after each.
std::string Bytes(std::initializer_list<std::string> lines) {
  // Each element gets its own CR LF, so an empty string still counts as a line: Bytes({"", ""}) is
  // four bytes, two bare CR LF pairs.
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
// A padding line is a space before CR LF, three bytes, unlike the bare CR LF that Bytes({""})
// gives. Exact comparison keeps the two apart: an empty freestyle field expects the bare form, the
// filler after the text expects the space.
std::string Blanks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += " \r\n";
  return out;
}

// These strings and the samples below are built at start-up in order of definition, so they must
// stay above kWideSoftware and kCopies, which copy their values.
const std::string SO = "\x1b\x0e", SI = "\x1b\x0f", DC2 = "\x1b\x12";
const std::string kDashes(32, '-');
constexpr LabelSize k1 = kOneInch;
constexpr LabelSize k15 = kOneAndHalfInch;
constexpr LabelSize k275 = kTwoAndThreeQuarterInch;

const Fields kPersonalFull{"Jane Q. Public", "12 Elm St", "Apt 3", "Springfield", "IL",
                           "62701",          ""};
const Fields kPersonalBare{"Jane", "", "", "Town", "ZZ", "00001", ""};
const Fields kBusinessFull{"ACME, Inc.", "R. Runner", "1 Desert Rd", "Suite 9",
                           "Mesa",       "AZ",        "85201"};
const Fields kBusinessBare{"ACME", "", "", "", "Mesa", "AZ", "85201"};
// Slot order is program, version, serial, disk title, disk number, disk total, company.
const Fields kSoftware{"WordMaster", "2.1", "SN-77", "Program Disk", "1", "3", "Nowhere Soft"};
const Fields kSoftwareBare{"Tool", "", "", "Utilities", "", "", "Maker"};
const Fields kVideo{"The Long Road", "Part Two", "120 min", "PG", "Family copy", "", ""};
const Fields kVideoOneTitle{"Home Movies", "", "", "", "", "", ""};
const Fields kFreestyle{"line one", "", "  indented ", "", "last", "", ""};

struct CopyCase {
  const char* name;
  Kind kind;
  Fields fields;
  LabelSize size;
  bool disk_flag;
  std::string bytes;
};

// 7 blank lines, 5 of text, 5 blank and one holding only DC2 make 18. All four wide cases share
// this value, so the disk flag must give the same bytes on every size.
const std::string kWideSoftware =
    Blanks(7) +
    Bytes({SO + SI + "       WordMaster", std::string(14, ' ') + "Ver 2.1   SN# SN-77",
           std::string(14, ' ') + "Program Disk", std::string(14, ' ') + "Disk 1 of 3",
           std::string(14, ' ') + "Nowhere Soft"}) +
    Blanks(5) + Bytes({DC2});

// Where two Blanks calls follow the text, the first fills the body to six lines and the second
// adds the rest of the size's pitch: 3 lines for k15, 12 for k275. PersonalBare15 is 2 + 4 + 3 =
// 9. Empty personal and business fields close up, while software and video print dashes for an
// empty second title, version or disk line.
const CopyCase kCopies[] = {
    {"PersonalFull1", Kind::kPersonal, kPersonalFull, k1, false,
     Bytes({"Jane Q. Public", "12 Elm St", "Apt 3", "Springfield, IL 62701"}) + Blanks(2)},
    {"PersonalBare15", Kind::kPersonal, kPersonalBare, k15, false,
     Bytes({"Jane", "Town, ZZ 00001"}) + Blanks(4) + Blanks(3)},
    {"BusinessFull275", Kind::kBusiness, kBusinessFull, k275, false,
     Bytes({"ACME, Inc.", "Attn: R. Runner", "1 Desert Rd", "Suite 9", "Mesa, AZ 85201"}) +
         Blanks(1) + Blanks(12)},
    {"BusinessBare1", Kind::kBusiness, kBusinessBare, k1, false,
     Bytes({"ACME", "Mesa, AZ 85201"}) + Blanks(4)},
    {"FreestyleEmptyLinesStayEmpty15", Kind::kFreestyle, kFreestyle, k15, false,
     Bytes({"line one", "", "  indented ", "", "last"}) + Blanks(1) + Blanks(3)},
    {"FreestyleAllEmpty1", Kind::kFreestyle, Fields{}, k1, false,
     Bytes({"", "", "", "", ""}) + Blanks(1)},
    {"Video1", Kind::kVideo, kVideo, k1, false,
     Bytes({SO + "The Long Road", SO + "Part Two", "Length  : 120 min", "Rated   : PG",
            "Comment : Family copy"}) +
         Blanks(1)},
    {"VideoDashesNotWide275", Kind::kVideo, kVideoOneTitle, k275, false,
     Bytes({SO + "Home Movies", kDashes, "Length  : ", "Rated   : ", "Comment : "}) + Blanks(1) +
         Blanks(12)},
    {"Software1", Kind::kSoftware, kSoftware, k1, false,
     Bytes({SO + "WordMaster", "Ver 2.1   SN# SN-77", "Program Disk", "Disk 1 of 3",
            "Nowhere Soft"}) +
         Blanks(1)},
    {"SoftwareBare15", Kind::kSoftware, kSoftwareBare, k15, false,
     Bytes({SO + "Tool", kDashes, "Utilities", kDashes, "Maker"}) + Blanks(1) + Blanks(3)},
    {"SoftwareWideOn275", Kind::kSoftware, kSoftware, k275, false, kWideSoftware},
    {"SoftwareDiskFlag1", Kind::kSoftware, kSoftware, k1, true, kWideSoftware},
    {"SoftwareDiskFlag15", Kind::kSoftware, kSoftware, k15, true, kWideSoftware},
    {"SoftwareDiskFlag275", Kind::kSoftware, kSoftware, k275, true, kWideSoftware},
    // The disk flag belongs to software labels only.
    {"DiskFlagIgnoredForVideo", Kind::kVideo, kVideoOneTitle, k1, true,
     Bytes({SO + "Home Movies", kDashes, "Length  : ", "Rated   : ", "Comment : "}) + Blanks(1)},
};

TEST(LabelCopyBytes, EveryKindAndSize) {
  for (const CopyCase& c : kCopies)
    EXPECT_EQ(LabelCopyBytes(c.kind, c.fields, c.size, c.disk_flag), c.bytes) << c.name;
}

// Required fields are emptied too, since the layout is called directly, without the form's
// missing-field check.
TEST(LabelCopyBytes, AnyEmptyFieldsKeepTheLineCount) {
  // Labels on continuous stock: whichever optional fields are empty, a copy
  // takes 6, 9 or 18 lines.
  const std::pair<LabelSize, int> sizes[] = {{k1, 6}, {k15, 9}, {k275, 18}};
  for (auto kind :
       {Kind::kPersonal, Kind::kBusiness, Kind::kFreestyle, Kind::kSoftware, Kind::kVideo}) {
    for (int mask = 0; mask < 128; ++mask) {
      Fields f;
      // Bit i of the mask fills field i: mask 5 sets fields 0 and 2 and leaves the other five
      // empty.
      for (int i = 0; i < 7; ++i) f[i] = (mask >> i) & 1 ? "x" : "";
      for (auto [size, lines] : sizes) {
        for (bool disk : {false, true}) {
          std::string bytes = LabelCopyBytes(kind, f, size, disk);
          int crlf = 0;
          // The condition moves p to the match and the step skips both its bytes, so each pair
          // counts once.
          for (std::size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++crlf;
          // Software with the disk flag takes the 18-line wide layout on every size; without it
          // the size decides, which for k275 is 18 as well.
          int want = kind == Kind::kSoftware && disk ? 18 : lines;
          ASSERT_EQ(crlf, want) << Info(kind).master << " " << Name(size) << " mask " << mask
                                << " disk " << disk;
          // The length check comes first because size() - 2 would wrap on a shorter string and
          // substr would throw.
          ASSERT_EQ(bytes.size() >= 2 ? bytes.substr(bytes.size() - 2) : "", "\r\n");
        }
      }
    }
  }
}

TEST(SoftwareLines, VersionAndDisk) {
  struct Case {
    const char *version, *serial, *number, *total, *version_line, *disk_line;
  };
  // The three-space gap and " of " appear only when both values are present; with neither, the
  // line is 32 dashes.
  const Case cases[] = {
      {"", "", "", "", "--------------------------------", "--------------------------------"},
      {"", "X9", "2", "", "SN# X9", "Disk 2"},
      {"1.0", "", "", "4", "Ver 1.0", "Total Disk Set = 4"},
      {"1.0", "X9", "2", "4", "Ver 1.0   SN# X9", "Disk 2 of 4"},
  };
  for (const Case& c : cases) {
    Fields f{"P", c.version, c.serial, "T", c.number, c.total, "C"};
    EXPECT_EQ(VersionLine(f), c.version_line);
    EXPECT_EQ(DiskLine(f), c.disk_line);
  }
}

}  // namespace
}  // namespace tagger::testing
