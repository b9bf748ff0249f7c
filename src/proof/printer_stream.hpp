// SPDX-License-Identifier: MIT
// The printer's side of the byte stream: what a dot-matrix printer puts on the
// paper for the bytes the label program sends, as marks at positions on lines.
// No drawing here, so the interpretation is tested on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tagger::proof {

// 10 characters per inch, 17.1 condensed, double width twice as wide; 6 lines per inch.
inline constexpr double kNormalPitch = 1.0 / 10;
inline constexpr double kCondensedPitch = 1.0 / 17.1;
inline constexpr double kLineHeight = 1.0 / 6;

// Print modes, as bits.
inline constexpr std::uint8_t kWide = 1;
inline constexpr std::uint8_t kCondensed = 2;

// The width in inches of one character cell in a mode.
double CellWidth(std::uint8_t mode);

// One character cell put on the paper.
struct Mark {
  double x;           // inches from the left end of the print line
  std::uint8_t byte;  // the code page 437 byte printed, or the byte not understood
  std::uint8_t mode;  // kWide | kCondensed
  bool unknown;       // a byte the printer was not expected to receive: drawn as a placeholder
};

// One printed line: its marks in the order received (a CR lets later marks
// print over earlier ones).
struct PrintedLine {
  std::vector<Mark> marks;
  double width = 0;  // inches from the line's left end to the right of its last cell
};

// Turns bytes into printed lines. Understood: CR (back to the left end), LF
// (next line; ends double width), ESC SO or SO (double width to the end of the
// line), ESC SI or SI (condensed), ESC DC2 or DC2 (condensed off), blanks, and
// every other byte from 32 up as its code page 437 glyph (127 excepted). Any
// other control byte, and an ESC followed by anything else, is kept as a mark
// flagged unknown, so nothing the printer received goes unseen.
class PrinterStream {
 public:
  using LineSink = std::function<void(const PrintedLine&)>;
  explicit PrinterStream(LineSink sink) : sink_(std::move(sink)) {}

  void Feed(std::string_view bytes);
  // Hands over a last line that has no LF; nothing when the stream ended with one.
  void Finish();

  // Lines handed over so far.
  long Lines() const { return lines_; }
  // Things not understood (control bytes, ESC commands), and where the first was.
  long UnknownCount() const { return unknown_; }
  const std::string& FirstUnknown() const { return first_unknown_; }

 private:
  void Put(std::uint8_t byte, bool unknown);
  // Counts one thing not understood (an unknown ESC command counts once).
  void Note(const std::string& what);
  void EndLine();

  LineSink sink_;
  PrintedLine line_;
  double x_ = 0;
  bool wide_ = false, condensed_ = false;
  bool after_esc_ = false;
  bool started_ = false;  // bytes received since the last LF
  long lines_ = 0;
  long unknown_ = 0;
  std::string first_unknown_;
};

}  // namespace tagger::proof
