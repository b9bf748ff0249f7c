// SPDX-License-Identifier: MIT
// Shows the fuzzed bytes as each of the five session files in the record viewer,
// stepping on with Space. Checked at every record: the window holds this record's
// texts and blanks, nothing of an earlier one; nothing is drawn outside the label
// window and the columns its long texts run on to (rows 24 and 25 above all);
// the viewer shows exactly the records the file holds, and then clears its area.
#include "app_fuzz.hpp"
#include "core/label_layouts.hpp"
#include "review/review.hpp"

namespace {

using namespace fuzzrig;

constexpr int kTop = 17, kLeft = 30, kRight = 63;  // the window's text area

// The window rows as the record should leave them: its texts on blanks.
FUZZ_CHECK std::vector<std::string> Expected(const std::vector<PreviewText>& texts) {
  std::vector<std::string> rows(5, std::string(kRight - kLeft + 1, ' '));
  for (const PreviewText& t : texts) {
    if (t.row < kTop || t.row >= kTop + 5) Fail();
    for (std::size_t i = 0; i < t.bytes.size(); ++i) {
      int col = t.col + static_cast<int>(i);
      if (col >= kLeft && col <= kRight) rows[t.row - kTop][col - kLeft] = t.bytes[i];
    }
  }
  return rows;
}

FUZZ_CHECK void CheckRecord(const Rig& rig, const std::string& name, const Fields& f) {
  std::vector<std::string> want = Expected(PreviewRows(*KindOfFile(name), f));
  for (int r = 0; r < 5; ++r)
    for (int c = kLeft; c <= kRight; ++c) {
      const Cell& cell = rig.scr.At(kTop + r, c);
      if (cell.ch != static_cast<std::uint8_t>(want[r][c - kLeft])) Fail();
      if (cell.fg != 0 || cell.bg != 7) Fail();
    }
  if (!rig.UntouchedOutside(16, 23, 29, Screen::kCols)) Fail();
}

FUZZ_CHECK void CheckCleared(const Rig& rig) {
  if (!rig.UntouchedOutside(15, 23, 27, Screen::kCols)) Fail();
  for (int r = 15; r <= 23; ++r)
    for (int c = 27; c <= Screen::kCols; ++c)
      if (rig.scr.At(r, c).ch != ' ' || rig.scr.At(r, c).bg != 1) Fail();
}

void View(const std::string& name, std::string_view bytes) {
  WriteFile(name, bytes);
  const std::vector<Fields> records = Records(bytes, KindOfFile(name)->field_count);
  Rig rig;
  std::size_t shown = 0;
  for (std::size_t i = 0; i <= records.size(); ++i) {
    rig.script.Then([&, i] {
      if (i >= records.size() || shown != i) Fail();
      ++shown;
      CheckRecord(rig, name, records[i]);
    });
    rig.script.Push(key::kSpace);
  }
  std::string file = name;
  bool flag = false;
  try {
    ViewSessionFile(rig.app, *KindOfFile(name), file, flag);
  } catch (const testing::ScriptEnd&) {
    Fail();  // waited for a key the file gave no reason for (an error box)
  }
  if (shown != records.size()) Fail();
  if (!file.empty() || flag || rig.files.IsOpen(1)) Fail();
  CheckCleared(rig);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name :
       {"BUSINESS.TMP", "PERSONAL.TMP", "FREESTYL.TMP", "SOFTWARE.TMP", "VIDEO.TMP"})
    View(name, bytes);
  return 0;
}
