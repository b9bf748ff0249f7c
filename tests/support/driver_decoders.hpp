// SPDX-License-Identifier: MIT
// Decoders of what label printer drivers send to the printer (the LabelWriter's
// ESC/SYN raster, the Brother QL raster, ZPL graphics) into bitmaps, and what
// poppler's tools say of a PDF (pages, their sizes, the words and their boxes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tagger::testing {

// A page of dots, row by row; 1 is ink.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), dots(static_cast<std::size_t>(w) * h, 0) {}
  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           dots[static_cast<std::size_t>(y) * width + x] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      dots[static_cast<std::size_t>(y) * width + x] = 1;
  }
  int InkCount() const;
  // The smallest part that holds every dot of ink (an empty bitmap when none).
  Bitmap Cropped() const;
  // Turned a quarter turn clockwise (what was the left column is the top row).
  Bitmap TurnedClockwise() const;
  // Rows of '#' (ink) and '.', one line each: for a test's message.
  std::string Picture() const;
  // The rows given as '#' and '.' strings.
  static Bitmap FromPicture(const std::vector<std::string>& rows);
};

// Pages decoded from a driver's stream; `error` says where the stream stopped
// making sense (empty when the whole of it was read).
struct Decoded {
  std::vector<Bitmap> pages;
  std::string error;
};

// LabelWriter 400/450 raster: ESC commands (B dot tab, D bytes a line, L label
// length, f feed, E and G form feeds) and rows sent as SYN + bytes or ETB +
// run lengths. A page ends at a form feed after any row.
Decoded DecodeLabelWriter(std::string_view bytes);
// Brother QL raster: ESC @, ESC i commands, M compression, rows as g (bytes,
// PackBits when compressed) or Z (blank), pages ended by FF or SUB. Each row's
// first byte is at the left of the bitmap as sent.
Decoded DecodeBrotherQl(std::string_view bytes);
// ZPL: graphics stored with ~DG (ASCII hex with ZPL's run-length compression)
// and recalled with ^XG, or given in place with ^GFA; every ^XA...^XZ format
// that draws a graphic is a label (^PQ copies of it).
Decoded DecodeZpl(std::string_view bytes);

// Dots of ink in `a` with no ink in `b` within `slack` dots, and the other way
// round, as a share of all ink in both (0 for the same bitmaps).
double Mismatch(const Bitmap& a, const Bitmap& b, int slack);

// A word on a PDF page, its box in points from the page's top left corner.
struct PdfWord {
  int page = 0;  // from 1
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
};
struct PdfPages {
  int count = 0;
  std::vector<std::pair<double, double>> sizes;  // each page's width and height, in points
  std::vector<PdfWord> words;
  std::string error;
};
// The PDF within `bytes` (a print stream may wrap it in PJL) as pdfinfo and
// pdftotext -bbox read it; `scratch` is a folder for the file they read.
PdfPages ReadPdf(std::string_view bytes, const std::filesystem::path& scratch);
// The PDF's page `page` drawn by pdftoppm -mono at `dpi`.
Bitmap RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi);
// A binary PBM (P4) file.
Bitmap ReadPbm(std::string_view bytes);

}  // namespace tagger::testing
