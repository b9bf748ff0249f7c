// SPDX-License-Identifier: MIT
// A failure sink that records every failure with the retry count it is handed,
// and answers as the test says (continue when it says nothing).
#pragma once

#include <functional>
#include <vector>

#include "base/failure.hpp"

namespace tagger::testing {

struct FailureLog final : FailureSink {
  std::vector<Failure> codes;
  std::vector<int> retries;
  std::function<Resolution(Failure)> answer;
  // The record files and the printer always say how often the operation was retried: -1 shows
  // a failure handed over without it.
  Resolution Fail(Failure c) override { return Fail(c, -1); }
  Resolution Fail(Failure c, int r) override {
    codes.push_back(c);
    retries.push_back(r);
    return answer ? answer(c) : Resolution::kContinue;
  }
};

}  // namespace tagger::testing
