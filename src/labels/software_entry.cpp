// The software diskette form: the diskette size choice, then the entry loop of
// seven fields. A 3 1/2 inch label always prints in the 18-line wide layout;
// DiskFlag tells the printing routines so while the form runs.
#include <array>
#include <string_view>

#include "displays/boxes.hpp"
#include "displays/choice_bar.hpp"
#include "input/field_editor.hpp"
#include "labels/entries.hpp"
#include "labels/layouts.hpp"
#include "labels/prompts.hpp"

namespace tagger {
namespace {

struct FormField {
  int row;
  std::string_view caption;  // written at column 31; blanks the field too
  int width;
};

constexpr int kFieldCol = 44;
enum { kProgram, kVersion, kSerial, kDiskTitle, kDiskNum, kDiskTotal, kCompany };

constexpr std::array<FormField, 7> kForm{{
    {4, "Program    ►                  :", 16},
    {5, "Version    ►       :", 5},
    {6, "Serial Num ►                  :", 16},
    {7, "Disk Title ►                               :", 29},
    {8, "Disk Num   ►    :", 2},
    {9, "Disk Total ►    :", 2},
    {10, "Company    ►                               :", 29},
}};

constexpr std::array<Choice, 2> kDiskChoices{{
    {"ThreeInch", 6, " 3 1/2 Inch Diskette  ", 42, "   1/2 Inch Diskette  ", 42, "3", 43,
     "FiveInch", "FiveInch"},
    {"FiveInch", 7, " 5 1/4 Inch Diskette  ", 42, "   1/4 Inch Diskette  ", 42, "5", 43,
     "ThreeInch", "ThreeInch"},
}};

constexpr Attr kFormText{0, 3};
constexpr Attr kPreview{0, 7};
constexpr Attr kStyleWord{15, 7};
constexpr std::string_view kDashes = "--------------------------------";

void DrawSoftwareForm(Screen& s) {
  s.HideCursor();
  for (const FormField& f : kForm) Write(s, f.row, 31, kFormText, f.caption);
  s.Color(7, 0);
}

void DrawDiskChoiceBox(Screen& s) {
  std::string top = TopBorder(24), bottom = BottomBorder(24);
  DrawBox(s,
          {5, 41, {0, 7}, {top, "│ 3 1/2 Inch Diskette  │", "│ 5 1/4 Inch Diskette  │", bottom}});
  Write(s, 6, 43, {4, 7}, "3");
  Write(s, 7, 43, {4, 7}, "5");
  s.Color(7, 0);
}

// Row 18 of the preview: version at column 31, serial number beside it or in
// its place, dashes when both are empty.
void PreviewVersionRow(Screen& s, const Fields& f) {
  const std::string& version = f[kVersion];
  const std::string& serial = f[kSerial];
  if (version.empty() && serial.empty()) {
    WriteBytes(s, 18, 31, kPreview, kDashes);
    return;
  }
  if (!version.empty()) WriteBytes(s, 18, 31, kPreview, "Ver " + version);
  if (!serial.empty()) WriteBytes(s, 18, version.empty() ? 31 : 43, kPreview, "SN# " + serial);
}

void ShowPreview(App& app, const Fields& f) {
  Screen& s = app.scr;
  DrawLabelWindow(s);
  ClearLabelWindow(s);
  DrawStyleColumn(s);
  Write(s, 17, 71, kStyleWord, "Wide");
  if (app.st.DiskFlag == "T")
    for (int row = 17; row <= 21; ++row) Write(s, row, 71, kStyleWord, "Comp");
  WriteBytes(s, 17, 31, kPreview, f[kProgram]);
  PreviewVersionRow(s, f);
  WriteBytes(s, 19, 31, kPreview, f[kDiskTitle]);
  WriteBytes(s, 20, 31, kPreview, DiskLine(f));
  WriteBytes(s, 21, 31, kPreview, f[kCompany]);
  s.Color(7, 0);
}

// Edits the seven fields; false (after the message and a beep) while a
// required one is empty.
bool EditEntry(App& app, Fields& f) {
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    EditField(app, kForm[i].row, kFieldCol, kForm[i].width);
    f[i] = app.st.FieldText;
  }
  bool missing = false;
  for (int required : {kProgram, kDiskTitle, kCompany}) {
    if (!f[required].empty()) continue;
    Write(app.scr, 12, 31, kFormText, "Missing: Program, Disk Title, or Company");
    missing = true;
  }
  if (missing) app.con.Beep();
  return !missing;
}

void SoftwareForm(App& app) {
  DrawSoftwareForm(app.scr);
  RunEntryLoop(app, {kSoftwareDb, [&] { DrawSoftwareForm(app.scr); },
                     [&](Fields& f) { return EditEntry(app, f); },
                     [&](const Fields& f) { ShowPreview(app, f); }});
}

// Keeps DiskFlag at "T" while a 3 1/2 inch form runs, however it is left.
class DiskFlagScope {
 public:
  explicit DiskFlagScope(State& st) : st_(st) { st_.DiskFlag = "T"; }
  ~DiskFlagScope() { st_.DiskFlag.clear(); }
  DiskFlagScope(const DiskFlagScope&) = delete;
  DiskFlagScope& operator=(const DiskFlagScope&) = delete;

 private:
  State& st_;
};

}  // namespace

void SoftwareEntry(App& app) {
  app.scr.HideCursor();
  DrawDiskChoiceBox(app.scr);
  ChoiceBar bar(app.scr, kDiskChoices, kMenuColors, Axis::kVertical);
  bar.Remember(6, 42, 43);
  bar.Highlight("ThreeInch");
  const Key k = bar.Choose(app.con);
  FillFormPanel(app.scr);
  if (k == key::kEsc) return;
  if (bar.State() == "ThreeInch") {
    DiskFlagScope disk(app.st);
    Write(app.scr, status::kRowFile, 20, kFormText, "(3)");
    // The size these labels print in; the label size itself stays.
    Write(app.scr, status::kRowSize, status::kColValue, kFormText, kTwoAndThreeQuarterInch);
    SoftwareForm(app);
  } else {
    Write(app.scr, status::kRowFile, 20, kFormText, "(5)");
    SoftwareForm(app);
  }
}

}  // namespace tagger
