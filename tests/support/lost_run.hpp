// SPDX-License-Identifier: MIT
// Print File runs to a queue whose scheduler fails part way, and what the user
// then sees: the same flows for raw and page queues.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/cups_server.hpp"
#include "support/scenario.hpp"

namespace tagger::testing {

// Runs `s` (started into its Print File run), kills `server` when Prn shows
// `kill_at` or more, and answers the first three boxes with Esc. Then expects
// the first to be Device Out with Prn 0, and no "Out Of Step" anywhere: a job
// the scheduler never took whole printed nothing, which is known exactly.
inline void ExpectRunLostWholeInStep(Scenario& s, CupsServer& server, long kill_at) {
  constexpr const char* kDeviceOut =
      "│ Device Out: LPT1 Not Available.  Press [Esc]  Make Another Selection. │";
  bool killed = false;
  std::vector<std::string> prompts, counts;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    const std::string prn = s.Text(21, 19, 7);  // the Prn field
    if (deadline) {
      std::string digits;
      for (char c : prn)
        if (c >= '0' && c <= '9') digits += c;
      if (!killed && !digits.empty() && std::stol(digits) >= kill_at) {
        server.Kill();
        killed = true;
      }
      return std::nullopt;
    }
    prompts.push_back(s.Text(12, 31, 44) + "|" + s.Text(14, 3, 73));
    counts.push_back(prn);
    return prompts.size() < 4 ? std::optional<Key>(key::kEsc) : std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_TRUE(killed);
  ASSERT_FALSE(prompts.empty());
  EXPECT_NE(prompts[0].find(kDeviceOut), std::string::npos) << prompts[0];
  EXPECT_EQ(counts[0].substr(0, 3), " 0 ") << counts[0];
  for (const std::string& p : prompts) EXPECT_EQ(p.find("Out Of Step"), std::string::npos) << p;
}

// Runs `s` (started into its Print File run), makes `fault` some labels into
// the run, and answers the box it brings with Esc. Then expects that box to
// show `box` and the main menu after it, Print File highlighted.
inline void ExpectFaultMidRunBoxAndWayOut(Scenario& s, const std::function<void()>& fault,
                                          std::string_view box) {
  int looks = 0;
  std::vector<std::string> boxes;
  s.terminal().Generate([&](std::optional<TimePoint> deadline) -> std::optional<Key> {
    if (deadline) {
      if (++looks == 20) fault();
      return std::nullopt;
    }
    boxes.push_back(s.Row(12) + "\n" + s.Row(14) + "\n" + s.Row(17));
    return boxes.size() == 1 ? std::optional<Key>(key::kEsc) : std::nullopt;
  });
  EXPECT_EQ(s.Run(), -1);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(box), std::string::npos) << boxes[0];
  EXPECT_EQ(s.ColorAt(9, 4), "7/0") << boxes[1];
}

}  // namespace tagger::testing
