// SPDX-License-Identifier: MIT
// What the printer receives for a label of each kind in each size, and what the
// label window shows of it. Labels are on continuous stock with no form feeds, so
// every label takes exactly 6, 9 or 18 lines or the following labels drift.
#include "core/label_layouts.hpp"

namespace tagger {
namespace {

constexpr std::size_t kBodyLines = 6;
constexpr int kPreviewRow = 17, kPreviewCol = 31;
constexpr std::string_view kBlank = " ";  // a blank line; an empty line is ""
constexpr std::string_view kDashes = "--------------------------------";  // 32
constexpr std::string_view kWide = "\x1b\x0e";       // ESC SO: double width to the line end
constexpr std::string_view kCondensed = "\x1b\x0f";  // ESC SI: condensed on
constexpr std::string_view kEndWide = "\x1b\x12";    // ESC DC2: condensed off

// The name or company, "Attn: " + attention (business), the address lines that
// are given, and the city line: city + ", " + state + " " + zip.
void AddressLines(const Fields& f, bool business, LineBuilder& b) {
  b.Next() = f[0];
  if (business && !f[1].empty()) b.Next().append("Attn: ").append(f[1]);
  const int first = business ? 2 : 1;  // the first address line
  for (int i = first; i < first + 2; ++i)
    if (!f[i].empty()) b.Next() = f[i];
  b.Next().append(f[first + 2]).append(", ").append(f[first + 3]).append(" ").append(f[first + 4]);
}

// The blank lines after the body that take a label to its pitch.
int FeedLines(LabelSize label_size) {
  return Info(label_size).pitch_lines - static_cast<int>(kBodyLines);
}

}  // namespace

// The 18-line wide software layout.
void WideSoftwareBody(const Fields& f, LineBuilder& b) {
  const std::string_view indent = "              ";  // 14
  for (int i = 0; i < 7; ++i) b.Next() = kBlank;
  b.Next().append(kWide).append(kCondensed).append(7, ' ').append(f[0]);
  b.Next().append(indent).append(VersionLine(f));
  b.Next().append(indent).append(f[3]);
  b.Next().append(indent).append(DiskLine(f));
  b.Next().append(indent).append(f[6]);
  for (int i = 0; i < 5; ++i) b.Next() = kBlank;
  b.Next() = kEndWide;
}

int LabelPitchLines(LabelSize label_size) { return Info(label_size).pitch_lines; }

void AddressBody(const Fields& f, LineBuilder& out) { AddressLines(f, false, out); }

void BusinessBody(const Fields& f, LineBuilder& out) { AddressLines(f, true, out); }

void FreestyleBody(const Fields& f, LineBuilder& b) {
  for (int i = 0; i < 5; ++i) b.Next() = f[i];
}

void SoftwareBody(const Fields& f, LineBuilder& b) {
  b.Next().append(kWide).append(f[0]);
  b.Next() = VersionLine(f);
  b.Next() = f[3];
  b.Next() = DiskLine(f);
  b.Next() = f[6];
}

void VideoBody(const Fields& f, LineBuilder& b) {
  b.Next().append(kWide).append(f[0]);
  if (f[1].empty())
    b.Next() = kDashes;
  else
    b.Next().append(kWide).append(f[1]);
  b.Next().append("Length  : ").append(f[2]);
  b.Next().append("Rated   : ").append(f[3]);
  b.Next().append("Comment : ").append(f[4]);
}

// Version and serial number have places of their own on the second row.
std::vector<PreviewText> SoftwarePreview(const Fields& f) {
  const std::string &version = f[1], &serial = f[2];
  std::vector<PreviewText> out{{17, kPreviewCol, f[0]}};
  if (!version.empty()) out.push_back({18, kPreviewCol, "Ver " + version});
  if (!serial.empty()) out.push_back({18, version.empty() ? kPreviewCol : 43, "SN# " + serial});
  if (version.empty() && serial.empty()) out.push_back({18, kPreviewCol, std::string(kDashes)});
  out.push_back({19, kPreviewCol, f[3]});
  out.push_back({20, kPreviewCol, DiskLine(f)});
  out.push_back({21, kPreviewCol, f[6]});
  return out;
}

// The screen shows no control codes, and its captions are one character
// shorter than the printed ones.
std::vector<PreviewText> VideoPreview(const Fields& f) {
  return {{17, kPreviewCol, f[0]},
          {18, kPreviewCol, f[1].empty() ? std::string(kDashes) : f[1]},
          {19, kPreviewCol, "Length : " + f[2]},
          {20, kPreviewCol, "Rated  : " + f[3]},
          {21, kPreviewCol, "Comment: " + f[4]}};
}

std::string VersionLine(const Fields& sw) {
  const std::string &version = sw[1], &serial = sw[2];
  if (version.empty() && serial.empty()) return std::string(kDashes);
  if (version.empty()) return "SN# " + serial;
  if (serial.empty()) return "Ver " + version;
  return "Ver " + version + "   SN# " + serial;
}

std::string DiskLine(const Fields& sw) {
  const std::string &number = sw[4], &total = sw[5];
  if (number.empty() && total.empty()) return std::string(kDashes);
  if (total.empty()) return "Disk " + number;
  if (number.empty()) return "Total Disk Set = " + total;
  return "Disk " + number + " of " + total;
}

void PrintedLines(const KindInfo& info, const Fields& f, LabelSize label_size, bool diskette,
                  PrintedLabel& out) {
  LineBuilder b(out.lines);
  if (info.wide_layout && (diskette || label_size == kTwoAndThreeQuarterInch)) {
    info.wide_layout(f, b);
    out.body = 0;
    out.end_modes = kEndWide;
    return;
  }
  info.body(f, b);
  while (b.size() < kBodyLines) b.Next() = kBlank;
  out.body = kBodyLines;
  out.end_modes = {};
  for (int i = 0; i < FeedLines(label_size); ++i) b.Next() = kBlank;
}

PrintedLabel PrintedLines(const KindInfo& kind, const Fields& f, LabelSize label_size,
                          bool diskette) {
  PrintedLabel label;
  PrintedLines(kind, f, label_size, diskette, label);
  return label;
}

std::vector<PreviewText> PreviewRows(const KindInfo& info, const Fields& f) {
  if (info.preview) return info.preview(f);
  // The lines the label prints, without the blank filler.
  Lines lines;
  {
    LineBuilder b(lines);
    info.body(f, b);
  }
  std::vector<PreviewText> out;
  int row = kPreviewRow;
  for (std::string& l : lines) out.push_back({row++, kPreviewCol, std::move(l)});
  return out;
}

}  // namespace tagger
