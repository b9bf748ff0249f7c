// SPDX-License-Identifier: MIT
// Copies printed to a FIFO printer whose reader goes away with a copy still
// in the pipe: Prn names the last copy that arrived whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include "labels/form_script.hpp"
#include "support/fifo_printer.hpp"
#include "support/label_bytes.hpp"

namespace tagger::testing {
namespace {

TEST(CopiesDropped, PrnShowsTheLastCopyThatArrivedWhole) {
  Scenario s;
  FifoPrinter printer;
  ASSERT_TRUE(printer.Make((s.dir() / "printer.fifo").string()));
  printer.OpenReader();
  s.ports() = PortTable::AllTo(printer.path());
  s.ports().stall_timeout = Millis(20);
  const Fields entry{"Ann", "", "", "Town", "ZZ", "00001", ""};
  const std::string copy = LabelCopyBytes(Kind::kPersonal, entry, kOneInch, false);
  s.StartUp().Keys({'a', key::kEnter, key::kEnter});
  for (const char* f : {"Ann", "", "", "Town", "ZZ", "00001"}) s.Type(f).Keys({key::kEnter});
  s.Keys({key::kEnter, key::kEnter, '4', key::kEnter});
  int looks = 0;
  std::string prn;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) {
      // After the second copy went into the pipe, the printer takes the
      // first whole and leaves.
      if (++looks == 2) {
        std::string got(copy.size(), '\0');
        EXPECT_EQ(::read(printer.reader(), got.data(), got.size()),
                  static_cast<ssize_t>(got.size()));
        EXPECT_EQ(got, copy);
        printer.CloseReader();
      }
      return std::nullopt;
    }
    if (prn.empty()) {
      prn = s.Text(21, 19, 3);  // the device-out box stands
      return key::kEsc;
    }
    return std::nullopt;
  });
  s.Run();
  EXPECT_GE(looks, 2);
  EXPECT_EQ(prn, " 1 ");
}

}  // namespace
}  // namespace tagger::testing
