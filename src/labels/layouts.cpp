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

// Builds lines into a vector, reusing the strings it holds from an earlier
// label, so a batch run does not allocate for every line of every label.
class LineBuilder {
 public:
  explicit LineBuilder(Lines& out) : out_(out) {}
  ~LineBuilder() { out_.resize(n_); }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  // The next line, empty.
  std::string& Next() {
    if (n_ == out_.size()) out_.emplace_back();
    std::string& line = out_[n_++];
    line.clear();
    return line;
  }
  std::size_t size() const { return n_; }

 private:
  Lines& out_;
  std::size_t n_ = 0;
};

// The name or company, "Attn: " + attention (business), the address lines that
// are given, and the city line: city + ", " + state + " " + zip.
void BuildAddressLines(LineBuilder& b, std::string_view kind, const Fields& f) {
  const bool business = kind == kBusinessDb;
  if (!business && kind != kPersonalDb) return;
  b.Next() = f[0];
  if (business && !f[1].empty()) b.Next().append("Attn: ").append(f[1]);
  const int first = business ? 2 : 1;  // the first address line
  for (int i = first; i < first + 2; ++i)
    if (!f[i].empty()) b.Next() = f[i];
  b.Next().append(f[first + 2]).append(", ").append(f[first + 3]).append(" ").append(f[first + 4]);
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

constexpr int kWideLines = 18;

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

int LabelLines(std::string_view label_size) {
  return kBodyLines + FeedLines(label_size);
}

std::string_view WideLayoutEnd() {
  return kEndWide;
}

Lines AddressLines(std::string_view kind, const Fields& f) {
  Lines lines;
  LineBuilder b(lines);
  BuildAddressLines(b, kind, f);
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

void LabelBody(std::string_view kind, const Fields& f, Lines& out) {
  LineBuilder b(out);
  if (kind == kPersonalDb || kind == kBusinessDb) {
    BuildAddressLines(b, kind, f);
  } else if (kind == kFreestyleDb) {
    for (int i = 0; i < 5; ++i) b.Next() = f[i];
  } else if (kind == kVideoDb) {
    b.Next().append(kWide).append(f[0]);
    if (f[1].empty())
      b.Next() = kDashes;
    else
      b.Next().append(kWide).append(f[1]);
    b.Next().append("Length  : ").append(f[2]);
    b.Next().append("Rated   : ").append(f[3]);
    b.Next().append("Comment : ").append(f[4]);
  } else if (kind == kSoftwareDb) {
    b.Next().append(kWide).append(f[0]);
    b.Next() = VersionLine(f);
    b.Next() = f[3];
    b.Next() = DiskLine(f);
    b.Next() = f[6];
  }
  while (b.size() < kBodyLines) b.Next() = kBlank;
}

Lines LabelBody(std::string_view kind, const Fields& f) {
  Lines lines;
  LabelBody(kind, f, lines);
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
    Channels::Label label(app.ch, kWideLines, kEndWide);
    PrintWideSoftwareLabel(app, f);
    return;
  }
  Channels::Label label(app.ch, LabelLines(size));
  for (const auto& line : LabelBody(kind, f)) app.ch.PrintLine(line);
  if (size == kOneAndHalfInch)
    FeedThreeLines(app);
  else if (size == kTwoAndThreeQuarterInch)
    FeedTwelveLines(app);
}

}  // namespace tagger
