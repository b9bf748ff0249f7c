// SPDX-License-Identifier: MIT
// A small PDF written out by hand for the driver tests: pages of any size with
// filled boxes and words in Helvetica at given places, so what a driver prints
// can be held against places known to the point.
#pragma once

#include <string>
#include <vector>

namespace tagger::testing {

struct PdfBox {
  double x, y, w, h;  // points, from the page's bottom left corner
};
struct PdfText {
  double x, y, size;  // the baseline's start, points from the bottom left
  std::string text;   // plain ASCII letters and digits
};
struct PdfPage {
  double width, height;
  std::vector<PdfBox> boxes;
  std::vector<PdfText> texts;
};

inline std::string SimplePdf(const std::vector<PdfPage>& pages) {
  std::vector<std::string> objects;  // object n + 1 at index n
  objects.emplace_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t p = 0; p < pages.size(); ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.emplace_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PdfPage& page = pages[p];
    std::string draw;
    for (const PdfBox& b : page.boxes)
      draw += std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.w) + " " +
              std::to_string(b.h) + " re f\n";
    for (const PdfText& t : page.texts)
      draw += "BT /F1 " + std::to_string(t.size) + " Tf " + std::to_string(t.x) + " " +
              std::to_string(t.y) + " Td (" + t.text + ") Tj ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page.width) +
                      " " + std::to_string(page.height) +
                      "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(5 + 2 * p) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
                      "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : offsets) {
    std::string n = std::to_string(at);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace tagger::testing
