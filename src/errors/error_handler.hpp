// SPDX-License-Identifier: MIT
// The one error handler of the program: every failed operation hands it a code;
// it shows the code's message and answers retry or continue, or leaves by
// throwing: to the main menu's call of the Print File menu, to the main menu, or
// out of the program.
#pragma once

#include <array>
#include <functional>

#include "base/failure.hpp"
#include "core/app.hpp"

namespace tagger {

// Where retry and continue are measured.
enum class Rule {
  kInPlace,    // the failed operation itself is retried or skipped
  kPrintFile,  // the main menu's call of the Print File menu is
};

// Thrown to the main menu's call of the Print File menu.
struct AbandonPrintFile {
  bool retry;
};
// Thrown to the main menu: the work in progress cannot go on.
struct BackToMainMenu {};
// Thrown when a step that kept failing is given up (after its message once more
// than kRetryLimit). The save and print prompts catch it, say what was not done
// and go on with the entry at hand; anywhere else it reaches the main menu.
struct GivenUp : BackToMainMenu {};
// Thrown to the program's entry: the program ends.
struct ProgramEnd {
  int status = 0;
};

class ErrorHandler final : public FailureSink {
 public:
  ErrorHandler() = default;
  void Attach(App& app) { app_ = &app; }

  // A failure under the rule in force; `retries` is how often the failing
  // operation was retried before.
  Resolution Fail(Failure code) override { return Fail(code, 0); }
  Resolution Fail(Failure code, int retries) override;
  // The handler as it answers under the rule in force now: held output reports
  // a line's failure to the rule it was printed under.
  FailureSink& InForce() override;

  // The handler's path for a failure it has no code for; does not return.
  [[noreturn]] void Unknown();
  // The program's end sequence; does not return.
  [[noreturn]] void EndProgram();
  // Ends the program as the screen stands, trapping nothing more.
  [[noreturn]] void Halt();
  // A prompt-line message (44 characters) that the user answers with Esc, as
  // the handler's own: says what a given-up step left undone.
  void Tell(std::string_view text);

  // While a print job the spooler has waits in its queue with no fault at the
  // printer: a box says so, and `wait` is waited for Esc, which stops the
  // waiting (true). JobWaitOver takes the box away, putting back what it
  // covered.
  bool JobWaits(Millis wait);
  void JobWaitOver();

  // A retried operation that has failed this many retries in a row is given up:
  // after its message once more, the work in progress is left for the main menu.
  static constexpr int kRetryLimit = 3;

  // While it lives, a printer that is not there (a time-out or an unavailable
  // device) costs at most `boxes` device-out boxes; after the last one the work
  // is given up. Single-label printing skips the failing line each time, so a
  // job of many copies would otherwise ask for Esc, and wait out a stall, for
  // every one of its lines. Limits nest; the inner one is in force.
  class DeviceOutLimit {
   public:
    DeviceOutLimit(ErrorHandler& h, int boxes) : h_(h), saved_(h.device_out_left_) {
      h.device_out_left_ = boxes;
    }
    ~DeviceOutLimit() { h_.device_out_left_ = saved_; }
    DeviceOutLimit(const DeviceOutLimit&) = delete;
    DeviceOutLimit& operator=(const DeviceOutLimit&) = delete;

   private:
    ErrorHandler& h_;
    int saved_;
  };

  // Says which rule is in force while it lives; scopes nest.
  class Scope {
   public:
    Scope(ErrorHandler& h, Rule r) : h_(h), rule_(r), saved_(h.rule_) {
      h.rule_ = r;
      if (r == Rule::kPrintFile) ++h.print_file_depth_;
    }
    ~Scope() {
      if (rule_ == Rule::kPrintFile) --h_.print_file_depth_;
      h_.rule_ = saved_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ErrorHandler& h_;
    Rule rule_;
    Rule saved_;
  };
  Rule rule() const { return rule_; }

  // While it lives, failures go to `handle` instead (the port change dialog
  // deals with its own failures).
  class Local {
   public:
    Local(ErrorHandler& h, std::function<Resolution(Failure)> handle)
        : h_(h), saved_(std::move(h.local_)) {
      h.local_ = std::move(handle);
    }
    ~Local() { h_.local_ = std::move(saved_); }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

   private:
    ErrorHandler& h_;
    std::function<Resolution(Failure)> saved_;
  };

  Failure ErrorCode = Failure::kNone;

  // How a message ends: the operation is retried or skipped, or the program ends.
  enum class Ending { kRetry, kContinue, kEnd };

 private:
  // The handler under one rule, whatever rule is in force when it is asked.
  class UnderRule final : public FailureSink {
   public:
    UnderRule(ErrorHandler& h, Rule r) : h_(h), rule_(r) {}
    Resolution Fail(Failure code) override { return Fail(code, 0); }
    Resolution Fail(Failure code, int retries) override;

   private:
    ErrorHandler& h_;
    Rule rule_;
  };

  Ending Dispatch(Failure code);
  void DeviceOutBox();
  void PromptMessage(std::string_view text);
  void ErasePrompt();
  void BatchMessage(std::string_view text);
  void BlankStatusFields(bool prn_from_19);
  void WaitForEsc();
  void KeyPause();
  [[noreturn]] void LeaveForMainMenu();
  // Before work is given up: a print job it left in the queue is taken back;
  // true when it had printed instead, so there is nothing to give up.
  bool JobPrintedMeanwhile();
  void JobWaitsBox();

  App* app_ = nullptr;
  Rule rule_ = Rule::kInPlace;
  int print_file_depth_ = 0;       // Print File scopes alive, the rule now in force or not
  bool needs_cups_shown_ = false;  // the bottom row names the missing libcups
  int device_out_left_ = 0;        // boxes a DeviceOutLimit still allows; 0: no limit
  std::function<Resolution(Failure)> local_;
  bool handling_ = false;
  // The job-waits box's rows, and what stood there before it.
  static constexpr int kJobBoxTop = 13, kJobBoxRows = 4;
  std::array<std::array<Cell, Screen::kCols>, kJobBoxRows> under_job_box_{};
  bool job_box_shown_ = false;
  bool trapping_ = true;
  UnderRule in_place_{*this, Rule::kInPlace};
  UnderRule print_file_{*this, Rule::kPrintFile};
};

}  // namespace tagger
