// SPDX-License-Identifier: MIT
// A command line read by getopt_long, in the order it was typed: options with
// their values and operands, or the first argument that is wrong.
#pragma once

#include <getopt.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tagger {

// How operands mix with options.
enum class Operands {
  kEnd,       // the first operand ends the options: the rest are operands too
  kAnywhere,  // options and operands in any order
};

struct CommandArg {
  int option = 0;     // the option's getopt value; 0 for an operand
  std::string value;  // the option's value, or the operand
};

struct CommandError {
  enum class Kind {
    kUnknown,     // not an option (or an ambiguous abbreviation, or a value given to one without)
    kNeedsValue,  // the option's value is missing
  };
  Kind kind;
  // kUnknown: the whole argument as given; kNeedsValue: the option's name as
  // the help writes it ("--kind", "-o").
  std::string arg;
};

struct CommandLine {
  std::vector<CommandArg> args;       // as given, "--" left out; its followers are operands
  std::optional<CommandError> error;  // the first one; `args` holds what came before it
};

// Reads `argv` (the program's name first) with getopt_long: `shorts` and
// `longs` as it takes them (`longs` ending with a zero row). getopt_long's own
// messages are not printed; its state is reset, so a process may read several.
CommandLine ReadCommandLine(std::span<const char* const> argv, const char* shorts,
                            const option* longs, Operands operands);

}  // namespace tagger
