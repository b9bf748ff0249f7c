// SPDX-License-Identifier: MIT
// Keys typed while the printer stalls do not answer the boxes that the stall
// brings up, nor the question after them; typing ahead elsewhere still works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "labels/form_script.hpp"
#include "support/fifo_printer.hpp"

namespace tagger::testing {
namespace {

// A FIFO printer whose reader stops reading: its pipe is full.
struct StalledPrinter {
  explicit StalledPrinter(Scenario& s) {
    fifo.Make((s.dir() / "printer.fifo").string());
    fifo.OpenReader();
    ::fcntl(fifo.reader(), F_SETPIPE_SZ, 4096);
    int w = ::open(fifo.path().c_str(), O_WRONLY | O_NONBLOCK);
    std::string fill(4096, 'f');
    while (::write(w, fill.data(), fill.size()) > 0) {
    }
    ::close(w);
    s.ports() = PortTable::AllTo(fifo.path());
    s.ports().stall_timeout = Millis(10);
  }
  FifoPrinter fifo;
};

TEST(FreshAnswers, EscTypedDuringAStallAnswersNoBox) {
  Scenario s;
  StalledPrinter printer(s);
  s.StartUp().Keys({'f', key::kEnter});
  Fill(s, {"one", "", "", "", ""});
  s.Keys({key::kEnter, key::kEnter}).Type("1").Keys({key::kEnter});
  // Typed while the first line stalls.
  s.TypeAhead({key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key::kEsc});
  s.Then([&] {
    EXPECT_EQ(s.Text(14, 3, 18), "│ Device Out: LPT1");
    EXPECT_EQ(s.terminal().discarded(), 7);
  });
  // Each line of the label is skipped after its own box, until the fourth box
  // gives the copies up.
  for (int i = 0; i < 4; ++i) {
    s.Keys({key::kEsc});
    s.TypeAhead({'y', key::kEnter});
  }
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 44), "Given Up: Copies Not Printed/Press [Esc]    ");
    // Each pair typed after a box was dropped when the next box or the
    // message appeared.
    EXPECT_EQ(s.terminal().discarded(), 7 + 8);
  });
  s.Keys({key::kEsc});
  s.TypeAhead({'y', key::kEnter});
  s.Then([&] {
    EXPECT_EQ(s.Text(12, 31, 18), "Revise This Entry?");
    EXPECT_EQ(s.terminal().discarded(), 7 + 10);
    EXPECT_EQ(s.Text(4, 43, 3), "one");  // no answer was taken for the question
  });
  s.Keys({key::kEsc});
  EXPECT_EQ(s.Run(), -1);
}

TEST(FreshAnswers, TypeAheadOnTheNormalPathsIsKept) {
  Scenario s;
  s.StartUp();
  s.TypeAhead({'f', key::kEnter});
  s.TypeAhead({'o', 'n', 'e', key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEnter});
  s.TypeAhead({key::kEnter, key::kEsc});  // Save: Yes; Print: No
  s.TypeAhead({key::kEsc});               // Revise: Exit
  EXPECT_EQ(s.Run(), -1);
  EXPECT_EQ(s.terminal().discarded(), 0);
  EXPECT_EQ(s.File("FREESTYL.DB"), "\"one\",\"\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace tagger::testing
