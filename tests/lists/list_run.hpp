// SPDX-License-Identifier: MIT
// Runs tagger-import or tagger-export in a directory and reads back its exit
// status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tagger::testing {

struct CommandResult {
  int status;  // the exit status, or -1 when it did not exit
  std::string out, err;
};

inline std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `binary` with these arguments, run in `dir`, standard input from `stdin_text`.
inline CommandResult RunCommand(const std::string& binary, const std::filesystem::path& dir,
                                const std::vector<std::string>& args,
                                const std::string& stdin_text = "") {
  // Its input and output in a directory of their own, so `dir` holds only what it made.
  const TempDir io("tagger-list-io");
  io.Write("in", stdin_text);
  std::string cmd = "cd " + ShellQuoted(dir.string()) + " && " + ShellQuoted(binary);
  for (const std::string& a : args) cmd += " " + ShellQuoted(a);
  cmd += " <" + ShellQuoted((io / "in").string()) + " >" + ShellQuoted((io / "out").string()) +
         " 2>" + ShellQuoted((io / "err").string());
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, io.Read("out"), io.Read("err")};
}

inline CommandResult Import(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::string& stdin_text = "") {
  return RunCommand(TAGGER_IMPORT, dir, args, stdin_text);
}
inline CommandResult Export(const std::filesystem::path& dir,
                            const std::vector<std::string>& args) {
  return RunCommand(TAGGER_EXPORT, dir, args);
}

}  // namespace tagger::testing
