// SPDX-License-Identifier: MIT
// Labels drawn as pages, ink only: each label placed where it sits on its
// stock (column 1 an eighth of an inch in, the first line a sixteenth down),
// on a page of the media or in its place on a sheet, scaled down evenly only
// when it would not fit, and each page handed over as soon as it is whole.
#include "proof/label_pages.hpp"

#include <cairo-pdf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "proof/proof_document.hpp"

namespace tagger::proof {
namespace {

constexpr double kPt = kPointsPerInch;
// The largest page a PDF reader takes: 200 inches.
constexpr double kMostPoints = 14400;

std::optional<double> Number(std::string_view s) {
  double v = 0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Media> MediaFrom(std::string_view arg) {
  std::vector<double> n;
  for (;;) {
    const std::size_t comma = arg.find(',');
    const auto v = Number(arg.substr(0, comma));
    if (!v) return std::nullopt;
    n.push_back(*v);
    if (comma == std::string_view::npos) break;
    arg.remove_prefix(comma + 1);
  }
  if (n.size() != 2 && n.size() != 6) return std::nullopt;
  n.resize(6, 0);
  Media m{n[0], n[1], n[2], n[3], n[4], n[5]};
  if (m.width <= 0 || m.height <= 0 || m.width > kMostPoints || m.height > kMostPoints)
    return std::nullopt;
  if (m.left < 0 || m.bottom < 0 || m.right < 0 || m.top < 0) return std::nullopt;
  if (m.left + m.right >= m.width || m.bottom + m.top >= m.height) return std::nullopt;
  return m;
}

bool TurnedOn(const Media& media) { return media.height > media.width; }

struct LabelPages::Impl {
  StockSize size;
  std::optional<Media> media;
  const SheetTemplate* sheet = nullptr;
  DocumentWriter writer;
  PageDone done;
  Typeface type;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<Painter> painter;

  std::vector<PrintedLine> lines;  // of the label being read
  int on_sheet = 0;                // labels on the sheet being laid out

  Impl(StockSize s, std::optional<Media> m, const SheetTemplate* t, DocumentWriter w, PageDone d)
      : size(s), media(m), sheet(t), writer(std::move(w)), done(std::move(d)) {
    const double width = media ? media->width : sheet->page_width;
    const double height = media ? media->height : sheet->page_height;
    surface = cairo_pdf_surface_create_for_stream(WriteThrough, &writer, width, height);
    cr = cairo_create(surface);
    painter = std::make_unique<Painter>(cr, type);
    lines.reserve(static_cast<std::size_t>(size.lines));
  }
  ~Impl() {
    painter.reset();
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The label's lines with their first line's left end at (x, y) points, at
  // true scale when they fit in `room_width` x `room_height` points to the
  // right of and below that point, else scaled down evenly to fit.
  void Place(double x, double y, double room_width, double room_height) {
    const InkBox ink = InkOf(lines);
    double scale = 1;
    if (ink.width * kPt > room_width) scale = std::min(scale, room_width / (ink.width * kPt));
    if (ink.height * kPt > room_height) scale = std::min(scale, room_height / (ink.height * kPt));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    for (std::size_t i = 0; i < lines.size(); ++i)
      painter->Line(lines[i], 0, static_cast<double>(i) * kLineHeight, true);
    painter->Flush();
    cairo_restore(cr);
  }

  void PageOut() {
    cairo_show_page(cr);
    if (done) done();
  }

  // The label on a page of its own: in the media's printable area as the
  // label sits on its stock, turned when the media runs the other way.
  void OnMedia() {
    const Media& m = *media;
    const bool turned = TurnedOn(m);
    // The printable area in the label's own directions: turned a quarter turn
    // anticlockwise, the label's top is along the media's left edge and its
    // lines read from the media's bottom edge up.
    const double width = turned ? m.height : m.width;
    const double height = turned ? m.width : m.height;
    const double left = turned ? m.bottom : m.left, right = turned ? m.top : m.right;
    const double top = turned ? m.left : m.top, bottom = turned ? m.right : m.bottom;
    double x = std::max(left, kTextInset * kPt), y = std::max(top, kFirstLineInset * kPt);
    if (x >= width - right) x = left;
    if (y >= height - bottom) y = top;
    cairo_save(cr);
    if (turned) {
      cairo_matrix_t turn;
      cairo_matrix_init(&turn, 0, -1, 1, 0, 0, m.height);
      cairo_transform(cr, &turn);
    }
    Place(x, y, width - right - x, height - bottom - y);
    cairo_restore(cr);
    PageOut();
  }

  // The label in its place on the sheet, column 1 and the first line where
  // they are on the stock.
  void OnSheet() {
    const SheetTemplate& t = *sheet;
    const int column = on_sheet % t.columns, row = on_sheet / t.columns;
    const double left = t.left_margin + column * t.column_pitch;
    const double top = t.top_margin + row * t.row_pitch;
    const double x = left + kTextInset * kPt, y = top + kFirstLineInset * kPt;
    const double spare = kSheetSpare * kPt;
    Place(x, y, left + t.label_width - spare - x, top + t.label_height - spare - y);
    if (++on_sheet == t.columns * t.rows) {
      on_sheet = 0;
      PageOut();
    }
  }

  void EndLabel() {
    if (lines.empty()) return;
    if (media) {
      OnMedia();
    } else {
      OnSheet();
    }
    lines.clear();
  }
};

LabelPages::LabelPages(StockSize size, const Media& media, DocumentWriter writer, PageDone done)
    : impl_(std::make_unique<Impl>(size, media, nullptr, std::move(writer), std::move(done))) {}

LabelPages::LabelPages(StockSize size, const SheetTemplate& sheet, DocumentWriter writer,
                       PageDone done)
    : impl_(
          std::make_unique<Impl>(size, std::nullopt, &sheet, std::move(writer), std::move(done))) {}

LabelPages::~LabelPages() = default;

void LabelPages::Line(const PrintedLine& line) {
  Impl& d = *impl_;
  d.lines.push_back(line);
  if (static_cast<int>(d.lines.size()) == d.size.lines) d.EndLabel();
}

void LabelPages::EndOfInput() { impl_->EndLabel(); }

std::string LabelPages::Finish() {
  Impl& d = *impl_;
  d.EndLabel();
  if (d.on_sheet > 0) d.PageOut();
  d.painter.reset();
  cairo_destroy(d.cr);
  d.cr = nullptr;
  cairo_surface_finish(d.surface);
  const cairo_status_t status = cairo_surface_status(d.surface);
  return status == CAIRO_STATUS_SUCCESS ? "" : StatusText(status);
}

}  // namespace tagger::proof
