// SPDX-License-Identifier: MIT
// Printed labels as pages for a print queue with a driver, ink only: one label
// a page of a label printer's media, or labels laid out on sheets by template.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printer/sheet_templates.hpp"
#include "proof/label_painter.hpp"
#include "proof/label_source.hpp"
#include "proof/printer_stream.hpp"

namespace tagger::proof {

// A label printer's media as its queue lists it, in points: `width` across
// the feed, `height` along it, and the unprintable margins at each edge.
struct Media {
  double width = 0, height = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
};
// "W,H" or "W,H,LEFT,BOTTOM,RIGHT,TOP" (decimals allowed); nothing when a
// number is malformed or the margins leave no printable area.
std::optional<Media> MediaFrom(std::string_view arg);

// Whether a label drawn on `media` is turned a quarter turn: when the media's
// long edge runs along the feed, across the label's.
bool TurnedOn(const Media& media);

// The room left on a sheet's label: a drawing larger than the label is
// scaled down to fit inside it with this much to spare, inches.
inline constexpr double kSheetSpare = 1.0 / 16;

class LabelPages {
 public:
  // Told when a page is whole in the output, so it can be sent on.
  using PageDone = std::function<void()>;

  // One label a page of `media`.
  LabelPages(StockSize size, const Media& media, DocumentWriter writer, PageDone done);
  // Labels laid out on sheets of `sheet`, in reading order.
  LabelPages(StockSize size, const SheetTemplate& sheet, DocumentWriter writer, PageDone done);
  ~LabelPages();
  LabelPages(const LabelPages&) = delete;
  LabelPages& operator=(const LabelPages&) = delete;

  // The next printed line; a label is drawn as soon as its last line came.
  void Line(const PrintedLine& line);
  // The next input starts on a label of its own.
  void EndOfInput();
  // Draws what is still to be drawn and ends the document; "" when it was
  // written whole, otherwise why not.
  std::string Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tagger::proof
