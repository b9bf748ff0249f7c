// The record viewer: one record of a session file a screen, in the label window.
#include "displays/boxes.hpp"
#include "labels/layouts.hpp"
#include "review/review.hpp"

namespace tagger {
namespace {

constexpr int kCol = 31;
const std::string kDashes(32, '-');

// The lines one a row from row 17.
std::vector<ViewText> Rows(Lines lines) {
  std::vector<ViewText> out;
  int row = 17;
  for (std::string& l : lines) out.push_back({row++, kCol, std::move(l)});
  return out;
}

}  // namespace

std::vector<ViewText> RecordView(std::string_view file, const Fields& f) {
  // The address blocks are those the label prints, without the blank filler.
  if (file == "BUSINESS.TMP") return Rows(AddressLines(kBusinessDb, f));
  if (file == "PERSONAL.TMP") return Rows(AddressLines(kPersonalDb, f));
  if (file == "FREESTYL.TMP") return Rows({f[0], f[1], f[2], f[3], f[4]});
  if (file == "SOFTWARE.TMP") {
    // Version and serial number have places of their own on the row.
    const std::string &version = f[1], &serial = f[2];
    std::vector<ViewText> out{{17, kCol, f[0]}};
    if (!version.empty()) out.push_back({18, kCol, "Ver " + version});
    if (!serial.empty()) out.push_back({18, version.empty() ? kCol : 43, "SN# " + serial});
    if (version.empty() && serial.empty()) out.push_back({18, kCol, kDashes});
    out.push_back({19, kCol, f[3]});
    out.push_back({20, kCol, DiskLine(f)});
    out.push_back({21, kCol, f[6]});
    return out;
  }
  if (file == "VIDEO.TMP")
    return Rows({f[0], f[1].empty() ? kDashes : f[1], "Length : " + f[2], "Rated  : " + f[3],
                 "Comment: " + f[4]});
  return {};
}

void ViewSessionFile(App& app, std::string& review_file_name, std::string& review_flag) {
  Screen& s = app.scr;
  review_flag = "T";
  DrawLabelWindow(s);
  Write(s, 16, 55, {15, 7}, " Review ");
  Write(s, 22, 38, {15, 7}, " Spacebar To View ");
  app.ch.Close(1);
  app.ch.OpenRead(1, review_file_name);
  const int count = FieldCount(review_file_name);
  while (count > 0 && !app.ch.Eof(1)) {
    ClearLabelWindow(s);
    Fields f;
    for (int i = 0; i < count; ++i) f[i] = app.ch.ReadField(1);
    // Long fields from files written by other means run over the frame; the
    // screen clips them at column 80.
    for (const ViewText& t : RecordView(review_file_name, f))
      WriteBytes(s, t.row, t.col, {0, 7}, t.bytes);
    app.con.WaitFor(key::kSpace);
  }
  ClearLowerWorkArea(s);
  app.ch.Close(1);
  review_file_name.clear();
  review_flag.clear();
}

}  // namespace tagger
