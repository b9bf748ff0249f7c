// SPDX-License-Identifier: MIT
// getopt_long over a copy of the argument vector, its errors told by argument.
#include "base/command_options.hpp"

#include <cstring>

namespace tagger {

CommandLine ReadCommandLine(std::span<const char* const> argv, const char* shorts,
                            const option* longs, Operands operands) {
  CommandLine line;
  // getopt_long may reorder the pointers (never the strings): a copy of them.
  std::vector<char*> v;
  v.reserve(argv.size() + 1);
  for (const char* a : argv) v.push_back(const_cast<char*>(a));
  v.push_back(nullptr);
  const int argc = static_cast<int>(argv.size());
  // In order: "+" stops at the first operand, "-" hands each operand over as
  // it comes; ":" tells a missing value from an unknown option.
  const std::string opts = std::string(operands == Operands::kEnd ? "+:" : "-:") + shorts;
  optind = 0;  // glibc: everything starts afresh
  opterr = 0;
  for (;;) {
    // The argument being read: the same one while a cluster of short options
    // ("-hV") is taken apart; nothing is skipped over, the order being kept.
    const int at = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, v.data(), opts.c_str(), longs, nullptr);
    if (c == -1) break;
    if (c == 1) {
      line.args.push_back({0, optarg});
      continue;
    }
    if (c == '?' || c == ':') {
      const std::string given = at < argc ? v[at] : "";
      CommandError error{CommandError::Kind::kUnknown, given};
      if (c == ':') {
        error.kind = CommandError::Kind::kNeedsValue;
        error.arg = std::string("-") + static_cast<char>(optopt);
        if (given.starts_with("--"))
          for (const option* o = longs; o && o->name; ++o)
            if (o->val == optopt && !o->flag) error.arg = std::string("--") + o->name;
      }
      line.error = std::move(error);
      return line;
    }
    line.args.push_back({c, optarg ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) line.args.push_back({0, v[i]});
  return line;
}

}  // namespace tagger
