// SPDX-License-Identifier: MIT
// Draws printed lines as labels at true scale on their stock, with Cairo: PDF
// pages cut from the strip, or the whole strip as one PNG or SVG picture.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "proof/label_painter.hpp"
#include "proof/label_source.hpp"
#include "proof/printer_stream.hpp"

namespace tagger::proof {

enum class Format { kPdf, kPng, kSvg };
// From the output's name: .pdf, .png or .svg (in any case).
std::optional<Format> FormatOf(std::string_view path);

struct Paper {
  double width, height;  // inches
};
// "a4" or "letter".
std::optional<Paper> PaperFrom(std::string_view arg);

// A PNG shows 150 dots per inch.
inline constexpr double kPngDpi = 150;

// Where things sit on the stock, in inches: labels one pitch apart, print
// column 1 an eighth of an inch inside the label's left edge, the first line a
// sixteenth below its top edge.
inline constexpr double kTextInset = 1.0 / 8;
inline constexpr double kFirstLineInset = 1.0 / 16;

class ProofDocument {
 public:
  using Writer = DocumentWriter;

  ProofDocument(Format format, StockSize size, Paper paper, std::string title, Writer writer);
  ~ProofDocument();
  ProofDocument(const ProofDocument&) = delete;
  ProofDocument& operator=(const ProofDocument&) = delete;

  // The next printed line of the strip.
  void Line(const PrintedLine& line);
  // The next input starts on a label of its own.
  void EndOfInput();
  // Draws what is still to be drawn and ends the document; "" when it was
  // written whole, otherwise why not.
  std::string Finish();

  long LabelsDrawn() const;
  // Why the document cannot be made, as soon as that is known (a PNG taller
  // than a picture can be, at the label past the most it holds); "" until then.
  const std::string& Refused() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tagger::proof
