// SPDX-License-Identifier: MIT
// What every drawing of printed labels shares: the monospace typeface stretched
// to the printer's cells, the painter of printed lines, and Cairo's output.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "proof/printer_stream.hpp"

namespace tagger::proof {

inline constexpr double kPointsPerInch = 72;  // every drawing is in points

// Takes a document's bytes as they are made; returns false when they cannot
// be written.
using DocumentWriter = std::function<bool(const unsigned char* data, unsigned length)>;

// Cairo's write function for a stream surface whose closure is a DocumentWriter.
cairo_status_t WriteThrough(void* closure, const unsigned char* data, unsigned int length);
// A surface's failure in words; a write error is "cannot write the output".
std::string StatusText(cairo_status_t status);

// The monospace font: its size for 10 characters per inch, where its glyphs
// sit in a line's cell, and the glyph of every code page 437 byte.
struct Typeface {
  cairo_font_face_t* face;
  cairo_font_options_t* options;
  double size = 12;
  double baseline = 9;  // points below the top of a line's cell
  std::array<unsigned long, 256> glyph{};

  Typeface();
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;
};

// Draws printed lines on one Cairo context, in inches from its origin.
class Painter {
 public:
  Painter(cairo_t* cr, const Typeface& type);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Paper(double width, double height);

  // A printed line whose left end is at `left` and whose cell starts at `top`,
  // inches. Glyphs of one mode gather across lines and go to Cairo together
  // (Flush), which makes a long PDF much quicker. A byte the printer would
  // not print is a placeholder in red, or, `ink_only`, nothing.
  void Line(const PrintedLine& line, double left, double top, bool ink_only = false);
  void Flush();

  // A small grey caption with its baseline at (left, baseline) inches.
  void Caption(const std::string& text, double left, double baseline);

 private:
  // A byte the printer would not print: its glyph in red, in a red box.
  void Placeholder(const Mark& m, double x0, double top);

  cairo_t* cr_;
  const Typeface& type_;
  std::array<cairo_scaled_font_t*, 4> fonts_{};
  std::vector<cairo_glyph_t> glyphs_;  // not drawn yet, all in mode_
  std::uint8_t mode_ = 0;
};

// The box of a label's ink, in inches from its first line's left end and the
// top of its cell: the cells of the marks it prints, blanks and what the
// printer would not print left out. Zero wide and high when it has none.
struct InkBox {
  double width = 0, height = 0;
};
InkBox InkOf(const std::vector<PrintedLine>& lines);

}  // namespace tagger::proof
