// What the printer receives for a label of each kind in each size. Labels are on
// continuous stock with no form feeds, so every label takes exactly 6, 9 or 18
// lines or the following labels drift.
#include "labels/layouts.hpp"

#include "errors/error_handler.hpp"

namespace tagger {
namespace {

constexpr int kBodyLines = 6;
constexpr std::string_view kBlank = " ";  // a blank line; an empty line is ""
const std::string kDashes(32, '-');
constexpr std::string_view kWide = "\x1b\x0e";       // ESC SO: double width to the line end
constexpr std::string_view kCondensed = "\x1b\x0f";  // ESC SI: condensed on
constexpr std::string_view kEndWide = "\x1b\x12";    // ESC DC2: condensed off

std::string CityLine(const std::string& city, const std::string& state, const std::string& zip) {
  return city + ", " + state + " " + zip;
}

void AddIfGiven(Lines& lines, const std::string& prefix, const std::string& field) {
  if (!field.empty()) lines.push_back(prefix + field);
}

// Software labels of a 3 1/2 inch diskette and software labels on 2-3/4 inch
// stock use the wide layout instead of body and feed.
bool UsesWideLayout(std::string_view kind, std::string_view label_size, bool disk_flag) {
  return kind == kSoftwareDb && (disk_flag || label_size == kTwoAndThreeQuarterInch);
}

int FeedLines(std::string_view label_size) {
  if (label_size == kOneAndHalfInch) return 3;
  if (label_size == kTwoAndThreeQuarterInch) return 12;
  return 0;
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line).append("\r\n");
}

void PrintBlankLines(App& app, int n) {
  // Batch runs call this too: a failing line is retried or skipped here, not by
  // abandoning the run.
  ErrorHandler::Scope scope(app.err, Rule::kInPlace);
  for (int i = 0; i < n; ++i) app.ch.PrintLine(kBlank);
}

}  // namespace

Lines AddressLines(std::string_view kind, const Fields& f) {
  Lines lines;
  lines.reserve(kBodyLines);
  if (kind == kPersonalDb) {
    lines.push_back(f[0]);
    AddIfGiven(lines, "", f[1]);
    AddIfGiven(lines, "", f[2]);
    lines.push_back(CityLine(f[3], f[4], f[5]));
  } else if (kind == kBusinessDb) {
    lines.push_back(f[0]);
    AddIfGiven(lines, "Attn: ", f[1]);
    AddIfGiven(lines, "", f[2]);
    AddIfGiven(lines, "", f[3]);
    lines.push_back(CityLine(f[4], f[5], f[6]));
  }
  return lines;
}

std::string VersionLine(const Fields& sw) {
  const std::string &version = sw[1], &serial = sw[2];
  if (version.empty() && serial.empty()) return kDashes;
  if (version.empty()) return "SN# " + serial;
  if (serial.empty()) return "Ver " + version;
  return "Ver " + version + "   SN# " + serial;
}

std::string DiskLine(const Fields& sw) {
  const std::string &number = sw[4], &total = sw[5];
  if (number.empty() && total.empty()) return kDashes;
  if (total.empty()) return "Disk " + number;
  if (number.empty()) return "Total Disk Set = " + total;
  return "Disk " + number + " of " + total;
}

Lines LabelBody(std::string_view kind, const Fields& f) {
  Lines lines;
  lines.reserve(kBodyLines);
  if (kind == kPersonalDb || kind == kBusinessDb) {
    lines = AddressLines(kind, f);
  } else if (kind == kFreestyleDb) {
    lines.assign(f.begin(), f.begin() + 5);
  } else if (kind == kVideoDb) {
    lines.push_back(std::string(kWide) + f[0]);
    lines.push_back(f[1].empty() ? kDashes : std::string(kWide) + f[1]);
    lines.push_back("Length  : " + f[2]);
    lines.push_back("Rated   : " + f[3]);
    lines.push_back("Comment : " + f[4]);
  } else if (kind == kSoftwareDb) {
    lines.push_back(std::string(kWide) + f[0]);
    lines.push_back(VersionLine(f));
    lines.push_back(f[3]);
    lines.push_back(DiskLine(f));
    lines.push_back(f[6]);
  }
  while (lines.size() < kBodyLines) lines.emplace_back(kBlank);
  return lines;
}

Lines WideSoftwareLines(const Fields& f) {
  const std::string indent(14, ' ');
  Lines lines(7, std::string(kBlank));
  lines.push_back(std::string(kWide) + std::string(kCondensed) + std::string(7, ' ') + f[0]);
  lines.push_back(indent + VersionLine(f));
  lines.push_back(indent + f[3]);
  lines.push_back(indent + DiskLine(f));
  lines.push_back(indent + f[6]);
  for (int i = 0; i < 5; ++i) lines.emplace_back(kBlank);
  lines.emplace_back(kEndWide);
  return lines;
}

std::string LabelCopyBytes(std::string_view kind, const Fields& f, std::string_view label_size,
                           bool disk_flag) {
  std::string out;
  if (UsesWideLayout(kind, label_size, disk_flag)) {
    for (const auto& line : WideSoftwareLines(f)) AppendLine(out, line);
    return out;
  }
  for (const auto& line : LabelBody(kind, f)) AppendLine(out, line);
  for (int i = 0; i < FeedLines(label_size); ++i) AppendLine(out, kBlank);
  return out;
}

void FeedThreeLines(App& app) {
  PrintBlankLines(app, 3);
}
void FeedTwelveLines(App& app) {
  PrintBlankLines(app, 12);
}

void PrintWideSoftwareLabel(App& app, const Fields& f) {
  ErrorHandler::Scope scope(app.err, Rule::kInPlace);
  for (const auto& line : WideSoftwareLines(f)) app.ch.PrintLine(line);
}

void PrintLabelCopy(App& app, std::string_view kind, const Fields& f) {
  const std::string& size = app.st.LabelSize;
  if (UsesWideLayout(kind, size, app.st.DiskFlag == "T")) {
    PrintWideSoftwareLabel(app, f);
    return;
  }
  for (const auto& line : LabelBody(kind, f)) app.ch.PrintLine(line);
  if (size == kOneAndHalfInch)
    FeedThreeLines(app);
  else if (size == kTwoAndThreeQuarterInch)
    FeedTwelveLines(app);
}

}  // namespace tagger
