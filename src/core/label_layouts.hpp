// SPDX-License-Identifier: MIT
// The two pure functions behind every label on paper and on the screen: what the
// printer receives for a label, and what the label window shows of it. They use
// nothing but the kind table, so a program of its own (the proof renderer) can
// call them without the App, a terminal or curses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/kinds.hpp"
#include "core/label_size.hpp"

namespace tagger {

// A label as the printer receives it: every line, without its CR LF, exactly
// 6, 9 or 18 of them (1 Inch, 1-1/2 Inch, 2-3/4 Inch; the wide software layout
// is always 18). The first `body` lines are the label's six-line body; the rest
// is the blank size feed. The wide layout has body 0: all of it is sent by the
// routine that single-label and batch printing share.
struct PrintedLabel {
  Lines lines;
  std::size_t body = 0;
  // The control bytes that end the label's printer modes (ESC DC2 after the
  // wide layout), for a label cut short; empty when it sets none for long.
  std::string_view end_modes;
};

// The printed lines of a label of `kind` with these fields in `label_size`;
// `diskette` is true for a 3 1/2 inch diskette label (it always prints wide).
PrintedLabel PrintedLines(const KindInfo& kind, const Fields& f, LabelSize label_size,
                          bool diskette);
// The same into `out`, reusing its strings (a batch run, label after label).
void PrintedLines(const KindInfo& kind, const Fields& f, LabelSize label_size, bool diskette,
                  PrintedLabel& out);

// The lines one label takes on the stock in `label_size`: 6, 9 or 18.
int LabelPitchLines(LabelSize label_size);

// The texts the label window shows for a label of `kind` with these fields (the
// forms' preview and the review viewer), in the order they are written. Long
// fields are not cut: the screen clips them at column 80.
std::vector<PreviewText> PreviewRows(const KindInfo& kind, const Fields& f);

// The software label's second and fourth lines: "Ver " + version and
// "SN# " + serial, or 32 dashes; "Disk " + number " of " total, or 32 dashes.
std::string VersionLine(const Fields& software);
std::string DiskLine(const Fields& software);

}  // namespace tagger
