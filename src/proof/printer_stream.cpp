// SPDX-License-Identifier: MIT
// What a dot-matrix printer makes of the label program's bytes.
#include "proof/printer_stream.hpp"

namespace tagger::proof {
namespace {

constexpr std::uint8_t kEsc = 27, kSo = 14, kSi = 15, kDc2 = 18;

}  // namespace

double CellWidth(std::uint8_t mode) {
  const double w = (mode & kCondensed) ? kCondensedPitch : kNormalPitch;
  return (mode & kWide) ? 2 * w : w;
}

void PrinterStream::Put(std::uint8_t byte, bool unknown) {
  const std::uint8_t mode = (wide_ ? kWide : 0) | (condensed_ ? kCondensed : 0);
  // Blanks take room but leave no ink.
  if (unknown || (byte != ' ' && byte != 255)) line_.marks.push_back({x_, byte, mode, unknown});
  x_ += CellWidth(mode);
  if (x_ > line_.width) line_.width = x_;
}

void PrinterStream::Note(const std::string& what) {
  if (unknown_++ == 0) first_unknown_ = what + " on printed line " + std::to_string(lines_ + 1);
}

void PrinterStream::EndLine() {
  sink_(line_);
  ++lines_;
  line_.marks.clear();
  line_.width = 0;
  x_ = 0;
  wide_ = false;  // double width lasts to the end of the line
  started_ = false;
}

void PrinterStream::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    started_ = true;
    if (after_esc_) {
      after_esc_ = false;
      if (b == kSo) {
        wide_ = true;
        continue;
      }
      if (b == kSi) {
        condensed_ = true;
        continue;
      }
      if (b == kDc2) {
        condensed_ = false;
        continue;
      }
      // A command this printer does not know: the ESC is shown, and so is
      // what follows it unless that is a line end, which keeps the lines in step.
      Note("ESC followed by byte " + std::to_string(b));
      Put(kEsc, true);
      if (b != '\r' && b != '\n') {
        Put(b, true);
        continue;
      }
    }
    switch (b) {
      case '\r':
        x_ = 0;
        break;
      case '\n':
        EndLine();
        break;
      case kEsc:
        after_esc_ = true;
        break;
      case kSo:
        wide_ = true;
        break;
      case kSi:
        condensed_ = true;
        break;
      case kDc2:
        condensed_ = false;
        break;
      default:
        if (b < 32 || b == 127) {
          Note("control byte " + std::to_string(b));
          Put(b, true);
        } else
          Put(b, false);
    }
  }
}

void PrinterStream::Finish() {
  if (after_esc_) {
    after_esc_ = false;
    Note("ESC at the end of the stream");
    Put(kEsc, true);
  }
  if (started_) EndLine();
}

}  // namespace tagger::proof
