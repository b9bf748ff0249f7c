// SPDX-License-Identifier: MIT
// Runs the tagger-proof command in a directory of its own and reads back what
// it made: exit status, standard error, PNG pixels, PDF pages.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tagger::proof::testing {

// The tests' temporary directory.
using tagger::testing::TempDir;

struct Result {
  int status;       // the exit status, or -1 when it did not exit
  std::string err;  // what it wrote on standard error
};

// tagger-proof with these arguments, run in `dir`, standard input from
// `stdin_file` (a name in `dir`) or /dev/null.
Result RunProof(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& stdin_file = "");

// A PNG's pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top down
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Picture ReadPng(const std::filesystem::path& path);
// A PDF page rendered by poppler, grey, unsmoothed.
Picture RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi);
// "Pages:" of pdfinfo.
int PdfPages(const std::filesystem::path& pdf);

// Each page's size in points, from pdfinfo -f 1 -l N.
struct PageSize {
  double width, height;
};
std::vector<PageSize> PdfPageSizes(const std::filesystem::path& pdf);

// A word of a PDF and its box, in points from the page's top left corner, as
// pdftotext -bbox gives it; pages counted from 1.
struct PdfWord {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};
std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf);

// Printing ink: near black. Outlines are grey and placeholders red, so neither counts.
inline bool Ink(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xff) < 100 && ((rgb >> 8) & 0xff) < 100 && (rgb & 0xff) < 100;
}

}  // namespace tagger::proof::testing
