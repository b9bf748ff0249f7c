// SPDX-License-Identifier: MIT
// The typeface found by fontconfig, stretched to the printer's cells, and the
// painter that puts printed lines on a Cairo context.
#include "proof/label_painter.hpp"

#include <algorithm>

#include "terminal/cp437.hpp"

namespace tagger::proof {
namespace {
constexpr double kPt = kPointsPerInch;
}  // namespace

// `closure` must point to a DocumentWriter that outlives the surface. A false return becomes a
// Cairo error that sticks to the surface, which is how LabelPages::Finish learns of a failed write
// at the end.
cairo_status_t WriteThrough(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<DocumentWriter*>(closure);
  return (*writer)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string StatusText(cairo_status_t status) {
  return status == CAIRO_STATUS_WRITE_ERROR ? "cannot write the output"
                                            : cairo_status_to_string(status);
}

Typeface::Typeface() {
  face = cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  options = cairo_font_options_create();
  // Unhinted, so every output format puts a glyph in the same place.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_matrix_t unit, identity;
  cairo_matrix_init_identity(&unit);
  cairo_matrix_init_identity(&identity);
  // Both matrices are identity, so the metrics below are per unit of font size and can be
  // multiplied by `size`.
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &unit, &identity, options);
  cairo_text_extents_t m;
  cairo_scaled_font_text_extents(font, "M", &m);
  // A glyph advance of 0.6 and a pitch of 7.2 points, say, would give a size of 12. A zero advance
  // leaves `size` as it was, avoiding a division by zero.
  if (m.x_advance > 0) size = kNormalPitch * kPt / m.x_advance;
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(font, &fe);
  const double cell = kLineHeight * kPt;
  // Centres ascent plus descent in the line: with a 12 point cell, size 9, ascent 0.9 and descent
  // 0.3, the baseline falls at 0.6 + 8.1 = 8.7 points below the line's top.
  baseline = (cell - (fe.ascent + fe.descent) * size) / 2 + fe.ascent * size;
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
    // Null makes Cairo allocate the array, so it is freed on every pass.
    cairo_glyph_t* glyphs = nullptr;
    int n = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &n, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        n > 0)
      glyph[b] = glyphs[0].index;
    cairo_glyph_free(glyphs);
  }
  cairo_scaled_font_destroy(font);
}

Typeface::~Typeface() {
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
}

Painter::Painter(cairo_t* cr, const Typeface& type) : cr_(cr), type_(type) {
  // One scaled font per print mode, stretched to the mode's cell.
  for (std::uint8_t mode = 0; mode < 4; ++mode) {
    cairo_set_font_face(cr_, type.face);
    cairo_set_font_options(cr_, type.options);
    cairo_matrix_t m;
    // Only the width is stretched: a cell twice as wide gives letters twice as wide at the same
    // height.
    cairo_matrix_init_scale(&m, type.size * CellWidth(mode) / kNormalPitch, type.size);
    cairo_set_font_matrix(cr_, &m);
    // Cairo lends this font and the next pass replaces it on the context, so a reference is taken
    // here and released in the destructor.
    fonts_[mode] = cairo_scaled_font_reference(cairo_get_scaled_font(cr_));
  }
}

Painter::~Painter() {
  for (auto* f : fonts_) cairo_scaled_font_destroy(f);
}

void Painter::Paper(double width, double height) {
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_rectangle(cr_, 0, 0, width * kPt, height * kPt);
  cairo_fill(cr_);
}

// Glyphs are gathered, not drawn, so the last batch stays pending: call Flush before changing or
// restoring the transform, as LabelPages does.
void Painter::Line(const PrintedLine& line, double left, double top, bool ink_only) {
  const double x0 = left * kPt, y = top * kPt + type_.baseline;
  for (const Mark& m : line.marks) {
    if (m.unknown) {
      if (ink_only) continue;
      Flush();
      Placeholder(m, x0, top * kPt);
      continue;
    }
    // Flush draws with the font of `mode_`, so it must run before `mode_` changes.
    if (m.mode != mode_) Flush();
    mode_ = m.mode;
    glyphs_.push_back({type_.glyph[m.byte], x0 + m.x * kPt, y});
  }
}

void Painter::Flush() {
  if (glyphs_.empty()) return;
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_scaled_font(cr_, fonts_[mode_]);
  cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
  glyphs_.clear();
}

void Painter::Caption(const std::string& text, double left, double baseline) {
  Flush();
  cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, 8);
  cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
  cairo_move_to(cr_, left * kPt, baseline * kPt);
  cairo_show_text(cr_, text.c_str());
  // Showing text leaves a current point behind, which is dropped here so that no later path starts
  // from it.
  cairo_new_path(cr_);
}

void Painter::Placeholder(const Mark& m, double x0, double top) {
  const double x = x0 + m.x * kPt, w = CellWidth(m.mode) * kPt;
  cairo_set_source_rgb(cr_, 0.85, 0, 0);
  cairo_set_line_width(cr_, 0.6);
  // The 0.6 point stroke reaches 0.3 beyond the rectangle, so these insets keep it inside the
  // cell, clear of its neighbours.
  cairo_rectangle(cr_, x + 0.4, top + 0.6, w - 0.8, kLineHeight * kPt - 1.2);
  cairo_stroke(cr_);
  cairo_glyph_t g{type_.glyph[m.byte], x, top + type_.baseline};
  cairo_set_scaled_font(cr_, fonts_[m.mode]);
  cairo_show_glyphs(cr_, &g, 1);
}

InkBox InkOf(const std::vector<PrintedLine>& lines) {
  InkBox box;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const Mark& m : lines[i].marks) {
      if (m.unknown) continue;
      box.width = std::max(box.width, m.x + CellWidth(m.mode));
      box.height = static_cast<double>(i + 1) * kLineHeight;
    }
  }
  return box;
}

}  // namespace tagger::proof
