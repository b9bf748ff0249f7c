// SPDX-License-Identifier: MIT
// Prints the fuzzed bytes as a label file of each of the five kinds,
// the printer a plain file. The first byte picks the label size. Checked: the
// printer gets whole lines ending in CR LF, 6, 9 or 18 of them a record for the
// size, each label what a single print of that record sends; the run asks for no
// key; the screen changes only in the lower work area and the Prn field.
#include "app_fuzz.hpp"
#include "displays/boxes.hpp"
#include "displays/status_panel.hpp"
#include "printfile/print_file.hpp"
#include "support/label_bytes.hpp"

namespace {

using namespace fuzzrig;

struct Size {
  LabelSize value;
  std::size_t lines;
};
const Size kSizes[] = {{kOneInch, 6}, {kOneAndHalfInch, 9}, {kTwoAndThreeQuarterInch, 18}};

FUZZ_CHECK void CheckPrinted(const Rig& rig, const KindInfo& p, const Size& size,
                             const std::vector<Fields>& records) {
  const std::string out = ReadFile(PrinterPath());
  if (!out.empty() && !out.ends_with("\r\n")) Fail();
  std::size_t lines = 0;
  for (std::size_t at = 0; at < out.size(); ++lines) {
    std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) Fail();
    if (out.find_first_of("\r\n", at) != end) Fail();  // a lone CR or LF inside a line
    at = end + 2;
  }
  if (lines != records.size() * size.lines) Fail();
  std::string want;
  for (const Fields& f : records) want += testing::LabelCopyBytes(p.kind, f, size.value, false);
  if (out != want) Fail();

  // The Prn field holds the last count: a blank, the digits, a blank.
  const int prn_end = status::kColPrn + static_cast<int>(NumberText(records.size()).size());
  if (!rig.UntouchedOutside(15, 23, 27, Screen::kCols, status::kRowCounts, status::kColPrn,
                            records.empty() ? -1 : prn_end))
    Fail();
}

void Print(const KindInfo& p, const Size& size, std::string_view bytes) {
  const std::vector<Fields> records = Records(bytes, p.field_count);
  WriteFile("printer.out", "");
  Rig rig;
  rig.st.LabelSize = size.value;
  rig.printer.OpenPort(Port::kLpt1);
  try {
    PrintLabelFile(rig.app, p, "LABELS.DAT");
  } catch (const testing::ScriptEnd&) {
    Fail();  // waited for a key: an error box
  }
  rig.printer.Close();
  if (rig.files.IsOpen(1) || rig.st.PrintFlag) Fail();

  CheckPrinted(rig, p, size, records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Size& label = kSizes[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  WriteFile("LABELS.DAT", bytes);
  for (const KindInfo& p : kKinds) Print(p, label, bytes);
  return 0;
}
