// SPDX-License-Identifier: MIT
// Print File abandoned by a printer that went away: nothing it had open stays
// open, so the next label is saved and printed as if nothing had happened.
#include <gtest/gtest.h>

#include "labels/form_script.hpp"
#include "labels/record.hpp"
#include "support/fifo_printer.hpp"
#include "support/label_bytes.hpp"

namespace tagger::testing {
namespace {

TEST(AbandonedRun, NextLabelIsSavedAndPrinted) {
  Scenario s;
  FifoPrinter printer;
  ASSERT_TRUE(printer.Make((s.dir() / "printer.fifo").string()));
  printer.OpenReader();
  s.ports() = PortTable::AllTo(printer.path());
  s.ports().stall_timeout = Millis(20);
  const Fields old{"a", "b", "c", "d", "e"};
  s.WriteFile("FREESTYL.DB", RecordLine(old, 5) + RecordLine(old, 5));

  s.StartUp().Keys({'p', key::kEnter, 'f'});
  s.Then([&] { printer.CloseReader(); });  // unplugged
  s.Keys({key::kEnter});
  s.Then([&] { EXPECT_EQ(s.Text(14, 3, 18), "│ Device Out: LPT1"); });
  s.Keys({key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.ColorAt(9, 4), "7/0");  // the main menu, bar on Print File
    printer.OpenReader();               // plugged in again
  });
  s.Keys({'f', key::kEnter});
  Fill(s, {"one", "two", "", "four", "five"});
  s.Keys({key::kEnter});
  s.Then([&] { EXPECT_EQ(s.Text(12, 31, 16), "Print Label Now?"); });
  s.Keys({key::kEnter}).Type("1").Keys({key::kEnter});
  s.Then([&] { EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?"); });
  s.Keys({key::kEsc});
  EXPECT_EQ(s.Run(), -1);
  const Fields entry{"one", "two", "", "four", "five"};
  EXPECT_EQ(s.File("FREESTYL.TMP"), RecordLine(entry, 5));
  EXPECT_EQ(printer.Drain(), LabelCopyBytes(Kind::kFreestyle, entry, kOneInch, false));
}

}  // namespace
}  // namespace tagger::testing
