// SPDX-License-Identifier: MIT
// The proof as a document: label outlines at their pitch, and every printed
// line in the cells the printer gives it (10 or 17.1 characters per inch,
// double width twice as wide), glyphs of a monospace font found by fontconfig
// stretched to those cells.
#include "proof/proof_document.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "proof/label_painter.hpp"

namespace tagger::proof {
namespace {

constexpr double kPt = kPointsPerInch;
constexpr double kMargin = 0.25;      // around the strip of a picture, inches
constexpr double kPageMargin = 0.5;   // around the labels of a page, inches
constexpr double kCorner = 1.0 / 16;  // the labels' rounded corners, inches
constexpr int kMaxPngSide = 32767;    // the most pixels Cairo draws in a row or column

void DrawLabel(cairo_t* cr, double left, double top, double height) {
  const double x = left * kPt, y = top * kPt, w = kLabelWidth * kPt, h = height * kPt;
  const double r = kCorner * kPt;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
}

}  // namespace

std::optional<Format> FormatOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
  std::string ext(path.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "pdf") return Format::kPdf;
  if (ext == "png") return Format::kPng;
  if (ext == "svg") return Format::kSvg;
  return {};
}

std::optional<Paper> PaperFrom(std::string_view arg) {
  if (arg == "a4") return Paper{210 / 25.4, 297 / 25.4};
  if (arg == "letter") return Paper{8.5, 11};
  return {};
}

struct ProofDocument::Impl {
  Format format;
  StockSize size;
  Paper paper;
  std::string title;
  Writer writer;
  Typeface type;
  double pitch;  // inches from one label's top to the next

  long line_no = 0;  // lines of the strip so far, the gaps after short inputs included
  long labels = 0;   // labels begun

  // A PDF draws as the lines come, a page at a time.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<Painter> painter;
  int per_page = 1;
  long pages = 0;
  long first_on_page = 0;
  // The outlines of a full page, drawn once: the PDF holds them once and every
  // full page refers to them, which halves the time a long file takes.
  cairo_surface_t* full_page = nullptr;

  // A picture keeps its lines until its size is known.
  struct Kept {
    long line_no;
    PrintedLine line;
  };
  std::vector<Kept> kept;
  double widest = 0;
  // Why the picture cannot be made, once a label past what one PNG holds came:
  // nothing more is kept.
  std::string refused;

  Impl(Format f, StockSize s, Paper p, std::string t, Writer w)
      : format(f), size(s), paper(p), title(std::move(t)), writer(std::move(w)) {
    pitch = s.lines * kLineHeight;
    if (format == Format::kPdf) {
      per_page = std::max(1, static_cast<int>((paper.height - 2 * kPageMargin) / pitch + 1e-9));
      surface = cairo_pdf_surface_create_for_stream(WriteThrough, &writer, paper.width * kPt,
                                                    paper.height * kPt);
      cr = cairo_create(surface);
      painter = std::make_unique<Painter>(cr, type);
      cairo_rectangle_t extents{0, 0, paper.width * kPt, paper.height * kPt};
      full_page = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
      cairo_t* rec = cairo_create(full_page);
      for (int i = 0; i < per_page; ++i)
        DrawLabel(rec, kPageMargin, kPageMargin + i * pitch, size.label_height);
      cairo_destroy(rec);
    }
  }
  ~Impl() {
    painter.reset();
    if (full_page) cairo_surface_destroy(full_page);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The outlines of the page's labels, up to `end` (not included).
  void Outlines(long end) {
    painter->Flush();
    const long on_page = end - first_on_page;
    if (on_page == per_page) {
      cairo_set_source_surface(cr, full_page, 0, 0);
      cairo_paint(cr);
      return;
    }
    for (long i = 0; i < on_page; ++i)
      DrawLabel(cr, kPageMargin, kPageMargin + static_cast<double>(i) * pitch, size.label_height);
  }

  // A page whose first label is `label`.
  void NewPage(long label) {
    if (pages > 0) {
      Outlines(label);
      cairo_show_page(cr);
    }
    ++pages;
    first_on_page = label;
    painter->Paper(paper.width, paper.height);
    painter->Caption(title + "    " + std::string(Name(size.label_size)) + " labels    page " +
                         std::to_string(pages),
                     kPageMargin, kPageMargin / 2 + 0.05);
  }

  void PdfLine(const PrintedLine& line, long label, long in_label) {
    if (in_label == 0 && (pages == 0 || label - first_on_page >= per_page)) NewPage(label);
    painter->Line(line, kPageMargin + kTextInset, LabelTop(label) + CellTop(in_label));
  }

  double LabelTop(long label) const {
    return format == Format::kPdf ? kPageMargin + static_cast<double>(label - first_on_page) * pitch
                                  : kMargin + static_cast<double>(label) * pitch;
  }
  static double CellTop(long in_label) {
    return kFirstLineInset + static_cast<double>(in_label) * kLineHeight;
  }

  std::string FinishPdf() {
    if (pages == 0) NewPage(0);
    Outlines(labels);
    painter.reset();
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_finish(surface);
    return Status();
  }

  std::string Status() const {
    cairo_status_t status = cairo_surface_status(surface);
    return status == CAIRO_STATUS_SUCCESS ? "" : StatusText(status);
  }

  // Whether a PNG of this many labels is taller than Cairo draws.
  bool PngTooTall(long count) const {
    return std::ceil((2 * kMargin + static_cast<double>(count) * pitch) * kPngDpi) > kMaxPngSide;
  }
  long MostPngLabels() const {
    return static_cast<long>((kMaxPngSide / kPngDpi - 2 * kMargin) / pitch);
  }

  std::string FinishPicture() {
    if (!refused.empty()) return refused;
    const double width =
        std::max(2 * kMargin + kLabelWidth, kMargin + kTextInset + widest + kMargin);
    const double height = 2 * kMargin + static_cast<double>(labels) * pitch;
    if (format == Format::kPng) {
      const double w = std::ceil(width * kPngDpi), h = std::ceil(height * kPngDpi);
      if (h > kMaxPngSide || w > kMaxPngSide)
        return "too large for one PNG picture (" + std::to_string(labels) + " labels, at most " +
               std::to_string(MostPngLabels()) + " in this size); make a PDF instead";
      surface =
          cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
    } else {
      surface =
          cairo_svg_surface_create_for_stream(WriteThrough, &writer, width * kPt, height * kPt);
    }
    cr = cairo_create(surface);
    if (format == Format::kPng) cairo_scale(cr, kPngDpi / kPt, kPngDpi / kPt);
    {
      Painter p(cr, type);
      p.Paper(width, height);
      for (long label = 0; label < labels; ++label)
        DrawLabel(cr, kMargin, LabelTop(label), size.label_height);
      for (const Kept& k : kept) {
        const long label = k.line_no / size.lines, in_label = k.line_no % size.lines;
        p.Line(k.line, kMargin + kTextInset, LabelTop(label) + CellTop(in_label));
      }
      p.Flush();
    }
    cairo_destroy(cr);
    cr = nullptr;
    if (format == Format::kPng) {
      cairo_surface_flush(surface);
      cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteThrough, &writer);
      if (status != CAIRO_STATUS_SUCCESS) return StatusText(status);
    }
    cairo_surface_finish(surface);
    return Status();
  }
};

ProofDocument::ProofDocument(Format format, StockSize size, Paper paper, std::string title,
                             Writer writer)
    : impl_(std::make_unique<Impl>(format, size, paper, std::move(title), std::move(writer))) {}

ProofDocument::~ProofDocument() = default;

void ProofDocument::Line(const PrintedLine& line) {
  Impl& d = *impl_;
  const long label = d.line_no / d.size.lines, in_label = d.line_no % d.size.lines;
  if (!d.refused.empty()) return;
  if (in_label == 0 && d.format == Format::kPng && d.PngTooTall(d.labels + 1)) {
    d.refused = "too large for one PNG picture (more than " + std::to_string(d.MostPngLabels()) +
                " labels in this size); make a PDF instead";
    return;
  }
  if (in_label == 0) ++d.labels;
  if (d.format == Format::kPdf) {
    d.PdfLine(line, label, in_label);
  } else {
    d.kept.push_back({d.line_no, line});
    d.widest = std::max(d.widest, line.width);
  }
  ++d.line_no;
}

void ProofDocument::EndOfInput() {
  Impl& d = *impl_;
  const long in_label = d.line_no % d.size.lines;
  if (in_label != 0) d.line_no += d.size.lines - in_label;
}

std::string ProofDocument::Finish() {
  return impl_->format == Format::kPdf ? impl_->FinishPdf() : impl_->FinishPicture();
}

long ProofDocument::LabelsDrawn() const { return impl_->labels; }

const std::string& ProofDocument::Refused() const { return impl_->refused; }

}  // namespace tagger::proof
