// SPDX-License-Identifier: MIT
// The table of label sheet templates (the makers' published sizes) and the
// lookup of a template by name, number or equivalent.
#include "printer/sheet_templates.hpp"

#include <array>
#include <cstddef>

namespace tagger {

namespace {

constexpr double In(double inches) { return inches * 72.0; }
constexpr double Mm(double millimetres) { return millimetres * 72.0 / 25.4; }

constexpr double kLetterWidth = In(8.5), kLetterHeight = In(11);
constexpr double kA4Width = Mm(210), kA4Height = Mm(297);

constexpr std::array kTemplates{
    // US Letter, 3 x 10 address labels, 1 x 2-5/8 in.
    SheetTemplate{"avery-5160",
                  "5260, 5520, 5660, 5960, 5970, 5971, 5972, 5979, 5980, 6240, 6460, 8160, "
                  "8460, 8660, 8810, 15160, 15660, 18160, 18660, 48160",
                  kLetterWidth, kLetterHeight, 3, 10, In(2.625), In(1), In(0.1875), In(0.5),
                  In(2.75), In(1)},
    // US Letter, 2 x 10 address labels, 1 x 4 in.
    SheetTemplate{"avery-5161", "5261, 5961, 8161, 8461", kLetterWidth, kLetterHeight, 2, 10, In(4),
                  In(1), In(0.15625), In(0.5), In(4.1875), In(1)},
    // US Letter, 2 x 7 address labels, 1-1/3 x 4 in, rows touching.
    SheetTemplate{"avery-5162", "5262, 5522, 5962, 8162, 8252, 8462, 15162, 18162", kLetterWidth,
                  kLetterHeight, 2, 7, In(4), In(4.0 / 3), In(0.15625), In(5.0 / 6), In(4.1875),
                  In(4.0 / 3)},
    // US Letter, 2 x 5 shipping labels, 2 x 4 in.
    SheetTemplate{"avery-5163", "5263, 5523, 5963, 8163, 8463, 15163, 18163", kLetterWidth,
                  kLetterHeight, 2, 5, In(4), In(2), In(0.15625), In(0.5), In(4.1875), In(2)},
    // US Letter, 2 x 3 shipping labels, 3-1/3 x 4 in.
    SheetTemplate{"avery-5164", "5264, 5524, 8164, 8254, 8464", kLetterWidth, kLetterHeight, 2, 3,
                  In(4), In(10.0 / 3), In(0.15625), In(0.5), In(4.1875), In(10.0 / 3)},
    // A4, 3 x 7 address labels, 63.5 x 38.1 mm.
    SheetTemplate{"avery-l7160", "J8160, L7560, LR7160", kA4Width, kA4Height, 3, 7, Mm(63.5),
                  Mm(38.1), Mm(7.21), Mm(15.15), Mm(66.04), Mm(38.1)},
    // A4, 3 x 6 address labels, 63.5 x 46.6 mm.
    SheetTemplate{"avery-l7161", "J8161", kA4Width, kA4Height, 3, 6, Mm(63.5), Mm(46.6), Mm(7.21),
                  Mm(8.7), Mm(66.04), Mm(46.6)},
    // A4, 2 x 7 address labels, 99.1 x 38.1 mm.
    SheetTemplate{"avery-l7163", "J8163, L7563, LR7163", kA4Width, kA4Height, 2, 7, Mm(99.1),
                  Mm(38.1), Mm(4.65), Mm(15.15), Mm(101.6), Mm(38.1)},
    // A4, 2 x 4 parcel labels, 99.1 x 67.7 mm.
    SheetTemplate{"avery-l7165", "J8165, LR7165", kA4Width, kA4Height, 2, 4, Mm(99.1), Mm(67.7),
                  Mm(4.65), Mm(13.1), Mm(101.6), Mm(67.7)},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// `name` without a leading "avery-" (in any case).
std::string_view WithoutMaker(std::string_view name) {
  constexpr std::string_view kMaker = "avery-";
  if (name.size() > kMaker.size() && SameWord(name.substr(0, kMaker.size()), kMaker)) {
    name.remove_prefix(kMaker.size());
  }
  return name;
}

bool IsEquivalent(std::string_view equivalents, std::string_view number) {
  while (!equivalents.empty()) {
    std::size_t end = equivalents.find(',');
    if (SameWord(equivalents.substr(0, end), number)) return true;
    if (end == std::string_view::npos) break;
    equivalents.remove_prefix(end + 1);
    while (!equivalents.empty() && equivalents.front() == ' ') equivalents.remove_prefix(1);
  }
  return false;
}

}  // namespace

std::span<const SheetTemplate> SheetTemplates() { return kTemplates; }

const SheetTemplate* FindSheetTemplate(std::string_view name) {
  std::string_view number = WithoutMaker(name);
  if (number.empty()) return nullptr;
  for (const SheetTemplate& sheet : kTemplates) {
    if (SameWord(WithoutMaker(sheet.name), number) || IsEquivalent(sheet.equivalents, number)) {
      return &sheet;
    }
  }
  return nullptr;
}

}  // namespace tagger
