// SPDX-License-Identifier: MIT
// tagger-import in the directory of a running tagger: a list comes in while a
// label is being typed; both the list's records and the typed one are whole,
// in both files, and the running program's Print File prints them all.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_steps.hpp"
#include "e2e/tmux_terminal.hpp"
#include "lists/list_run.hpp"

namespace tagger::e2e {
namespace {

TEST(ImportBesideTheProgram, BothKeepTheirRecordsWholeAndPrintFileSeesTheList) {
  if (std::string why = TmuxTerminal::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TmuxTerminal t(Launch{});
  ASSERT_TRUE(ToMainScreen(t));

  // A business label under way: its first field typed.
  t.Keys({"a", "Enter"});
  ASSERT_TRUE(t.WaitForText("┌──────────────────────┐"));
  t.Keys({"b", "Enter"});
  ASSERT_TRUE(t.WaitForText("Company   ►"));
  Type(t, "Typed Co\r");

  constexpr int kRows = 300;
  std::string csv = "Company,City,State,Zip\r\n", records;
  for (int i = 1; i <= kRows; ++i) {
    const std::string company = "Listed Co " + std::to_string(i);
    csv += company + ",Troy,NY,12180\r\n";
    records += "\"" + company + "\",\"\",\"\",\"\",\"Troy\",\"NY\",\"12180\"\r\n";
  }
  const testing::CommandResult r =
      testing::Import(t.dir(), {"--kind", "business", "--session", "-"}, csv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tagger-import: 300 business labels added to BUSINESS.DB and BUSINESS.TMP\n");

  // The typed label finished and saved after the list.
  Type(t, "\r\r\rMesa\rAZ\r85201\r");
  ASSERT_TRUE(t.WaitForText("Save This Entry?"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Print Label Now?"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Revise This Entry?"));
  t.Keys({"Escape"});
  ASSERT_TRUE(t.WaitFor([](const Grid& g) { return OnMainMenu(g, 4); }, "the main menu"));
  records += "\"Typed Co\",\"\",\"\",\"\",\"Mesa\",\"AZ\",\"85201\"\r\n";
  EXPECT_EQ(FileBytes(t.dir() / "BUSINESS.DB"), records);
  EXPECT_EQ(FileBytes(t.dir() / "BUSINESS.TMP"), records);

  // Print File of the master: every label, six lines each in 1 Inch.
  t.Keys({"p", "Enter"});
  ASSERT_TRUE(t.WaitForText("Today's Session"));
  t.Keys({"b", "Enter"});
  const std::size_t labels = kRows + 1;
  ASSERT_TRUE(t.WaitFor(
      [&](const Grid&) {
        const std::string printed = FileBytes(t.lp0()).value_or("");
        std::size_t lines = 0;
        for (std::size_t p = 0; (p = printed.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
        return lines == 6 * labels;
      },
      "every label printed"));
  const std::string printed = *FileBytes(t.lp0());
  for (const char* line : {"Listed Co 1\r\n", "Listed Co 300\r\n", "Troy, NY 12180\r\n",
                           "Typed Co\r\n", "Mesa, AZ 85201\r\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace tagger::e2e
