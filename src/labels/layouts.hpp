// What is sent to the printer for a label: the layouts as pure functions from
// fields and size to lines, and the routines that send them to the output channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labels/record.hpp"
#include "core/app.hpp"

namespace tagger {

// A label line without its CR LF.
using Lines = std::vector<std::string>;

// The lines of an address label before its blank filler: two to five lines,
// the same that the form previews.
Lines AddressLines(std::string_view kind, const Fields& f);
// The six-line body of a kind (the six-line software body for software).
Lines LabelBody(std::string_view kind, const Fields& f);
// The same into `out`, reusing its strings (a batch run, label after label).
void LabelBody(std::string_view kind, const Fields& f, Lines& out);
// The 18-line wide software layout.
Lines WideSoftwareLines(const Fields& f);
// "Ver " + version ..., or 32 dashes; "Disk " + number ..., or 32 dashes.
std::string VersionLine(const Fields& software);
std::string DiskLine(const Fields& software);
// One copy of a label, body and size feed, as the printer receives it
// (CR LF after every line). `disk_flag` is DiskFlag == "T".
std::string LabelCopyBytes(std::string_view kind, const Fields& f, std::string_view label_size,
                           bool disk_flag);

// The printing routines, through channel 2.
void FeedThreeLines(App& app);
void FeedTwelveLines(App& app);
void PrintWideSoftwareLabel(App& app, const Fields& f);
void PrintLabelCopy(App& app, std::string_view kind, const Fields& f);
// How many lines a label of the size takes on the printer (6, 9 or 18), and the
// control bytes of the wide software layout's last line.
int LabelLines(std::string_view label_size);
std::string_view WideLayoutEnd();
// The copy dialog: asks how many copies and prints them.
void PrintLabel(App& app, const Fields& f, std::string_view kind);

}  // namespace tagger
