// SPDX-License-Identifier: MIT
// What the page tests share: the drivers' models, a queue made on the private
// scheduler, the one job its printer got, the record files they print, the
// Avery 5160 grid, and the lines of ink on a decoded label.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "labels/record.hpp"
#include "support/cups_server.hpp"
#include "support/driver_decoders.hpp"
#include "support/label_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tagger::testing {

// A slow machine's ghostscript takes a few seconds a job; none takes this.
inline constexpr std::chrono::seconds kDriverBound{90};

// The models of the drivers, as lpadmin -m takes them.
inline constexpr const char* kLabelWriter450 = "dymo:0/cups/model/lw450.ppd";
inline constexpr const char* kZebraZpl = "drv:///sample.drv/zebra.ppd";
inline constexpr const char* kBrotherQl800 =
    "ptouch:0/ppd/ptouch-driver/Brother-QL-800-ptouch-ql.ppd";
inline constexpr const char* kGenericPdf = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The 30252 Address label as the LabelWriter 450's PPD gives it: 79 x 252
// points, printable from 4.32 4.32 to 76.08 235.44 (tagger-proof's --page).
inline constexpr const char* kAddressLabelPage = "79,252,4.32,4.32,2.92,16.56";

inline constexpr double kInch = 72, kSlack = kInch / 32;

// The file without which a model's queue cannot print: its driver's filter.
inline std::string DriverOf(const std::string& model) {
  if (model == kLabelWriter450) return "/usr/lib/cups/filter/raster2dymolw";
  if (model == kZebraZpl) return "/usr/lib/cups/filter/rastertolabel";
  if (model == kBrotherQl800) return "/usr/lib/cups/filter/rastertoptch";
  return "/usr/lib/cups/filter/pdftopdf";
}

// The queue made on a scheduler with the machine's drivers. Without the
// scheduler or the driver the test is skipped (failed under CI=true, as
// CupsServer does): tools/install-deps test installs them.
inline bool Queue(CupsServer& server, const std::string& name, const std::string& model,
                  const std::string& options = "") {
  if (!server.Usable()) return false;
  if (!std::filesystem::exists(DriverOf(model))) {
    const std::string why = "no " + DriverOf(model) + " (tools/install-deps test installs it)";
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") {
      ADD_FAILURE() << why;
    } else {
      [&why] { GTEST_SKIP() << why; }();
    }
    return false;
  }
  const std::string why = server.AddQueue(name, model, options);
  EXPECT_EQ(why, "");
  return why.empty();
}

// The one job the queue's printer got; empty, with the scheduler's log in the
// failure, when none came. A second job, had one been sent, is waited for too
// (until the queue has nothing left to print), so a doubled job is seen.
inline std::string OneJob(const CupsServer& server, const std::string& queue) {
  EXPECT_TRUE(server.WaitCaptured(queue, 1, kDriverBound)) << server.Log();
  server.WaitCaptured(queue, 2, kDriverBound);
  const std::vector<std::string> jobs = server.Captured(queue);
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.empty() ? "" : jobs.front();
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A personal label of three lines: name, street, town.
inline const Fields kJoSmith{"Jo Smith", "2 Elm Rd", "", "Salem", "OR", "97301", ""};

// The name of record n (from 1) of PersonalRecords: R01, R02 ...
inline std::string RecordName(int n) { return (n < 10 ? "R0" : "R") + std::to_string(n); }

// `count` personal records named RecordName(1...) with the same street and town.
inline std::string PersonalRecords(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n)
    bytes += RecordLine({RecordName(n), "2 Elm Rd", "", "Salem", "OR", "97301", ""},
                        KindOfName("PERSONAL.DB").field_count);
  return bytes;
}

// Avery 5160 on US Letter: 3 x 10 labels of 2 5/8 x 1 in, the first at 3/16 in
// from the left and 1/2 in from the top, 2 3/4 in apart across, 1 in down.
struct Cell {
  double left, top, width, height;
};
inline Cell Avery5160(int n) {
  return {kInch * (3.0 / 16 + 2.75 * (n % 3)), kInch * (0.5 + (n / 3) % 10), 2.625 * kInch, kInch};
}

// Each record of PersonalRecords(count) on sheets of Avery 5160: its name on
// its sheet, inside its label, at the same place in every label.
inline void ExpectOnAvery5160(const PdfPages& printed, int count) {
  ASSERT_EQ(printed.error, "");
  ASSERT_EQ(printed.count, (count + 29) / 30);
  EXPECT_NEAR(printed.sizes[0].first, 8.5 * kInch, 1);
  EXPECT_NEAR(printed.sizes[0].second, 11 * kInch, 1);
  std::vector<int> per_page(static_cast<std::size_t>(printed.count) + 1, 0);
  double inset_x = 0, inset_y = 0;
  for (int n = 0; n < count; ++n) {
    const std::string name = RecordName(n + 1);
    SCOPED_TRACE(name);
    auto word = std::find_if(printed.words.begin(), printed.words.end(),
                             [&](const PdfWord& w) { return w.text == name; });
    ASSERT_NE(word, printed.words.end());
    EXPECT_EQ(word->page, n / 30 + 1);
    if (word->page >= 1 && word->page <= printed.count)
      ++per_page[static_cast<std::size_t>(word->page)];
    const Cell cell = Avery5160(n % 30);
    EXPECT_GT(word->x0, cell.left - kSlack);
    EXPECT_LT(word->x1, cell.left + cell.width + kSlack);
    EXPECT_GT(word->y0, cell.top - kSlack);
    EXPECT_LT(word->y1, cell.top + cell.height + kSlack);
    if (n == 0) inset_x = word->x0 - cell.left, inset_y = word->y0 - cell.top;
    EXPECT_NEAR(word->x0 - cell.left, inset_x, kSlack);
    EXPECT_NEAR(word->y0 - cell.top, inset_y, kSlack);
  }
  for (int p = 1; p <= printed.count; ++p)
    EXPECT_EQ(per_page[static_cast<std::size_t>(p)], std::min(30, count - 30 * (p - 1)))
        << "sheet " << p;
}

// Labels of different records: each with ink, no two the same dots.
inline void ExpectDifferentLabels(const std::vector<Bitmap>& labels) {
  std::vector<std::string> seen;
  for (const Bitmap& label : labels) {
    EXPECT_GT(label.InkCount(), 100);
    seen.push_back(label.Cropped().Picture());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// The bands of ink side by side across the bitmap (columns with ink, gaps of
// fewer than `gap` blank columns joined): a label's lines when they run down it.
struct Band {
  int from, to, top, bottom;
};
inline std::vector<Band> BandsAcross(const Bitmap& b, int gap) {
  std::vector<Band> bands;
  int blank = gap;
  for (int x = 0; x < b.width; ++x) {
    int top = b.height, bottom = -1;
    for (int y = 0; y < b.height; ++y)
      if (b.Ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    if (bottom < 0) {
      ++blank;
      continue;
    }
    if (blank >= gap || bands.empty()) {
      bands.push_back({x, x, top, bottom});
    } else {
      Band& last = bands.back();
      last.to = x, last.top = std::min(last.top, top), last.bottom = std::max(last.bottom, bottom);
    }
    blank = 0;
  }
  return bands;
}

// A LabelWriter label decoded, held against the drawing of the same label:
// the same dots within one dot's slack, and three lines of ink each running
// down the label as it is fed (far longer than wide).
inline void ExpectLabelDrawn(const Bitmap& page, const Bitmap& drawing) {
  const Bitmap printed = page.Cropped(), drawn = drawing.Cropped();
  ASSERT_GT(drawn.InkCount(), 0);
  EXPECT_LT(Mismatch(printed, drawn, 1), 0.03) << printed.Picture();
  const std::vector<Band> lines = BandsAcross(printed, 8);
  ASSERT_EQ(lines.size(), 3u) << printed.Picture();
  for (const Band& line : lines)
    EXPECT_GT(line.bottom - line.top, 3 * (line.to - line.from)) << printed.Picture();
}

}  // namespace tagger::testing
