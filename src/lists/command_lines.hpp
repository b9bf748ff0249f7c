// SPDX-License-Identifier: MIT
// The command lines of tagger-import and tagger-export, read into what each
// run is asked to do, or the usage error to say.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lists/list_file.hpp"

namespace tagger {

// What a command line asks for.
enum class Asked { kRun, kHelp, kVersion, kWrong };

// What both command lines answer.
struct CommandAsk {
  Asked asked = Asked::kRun;
  std::string wrong;  // kWrong: the message, without the program's name
};

struct ImportLine : CommandAsk {
  std::string kind_name;
  bool session = false;
  ListOptions options;             // its maps are not read yet: they need the kind
  std::vector<std::string> maps;   // each --map as given
  std::vector<std::string> files;  // "-": standard input
};

struct ExportLine : CommandAsk {
  std::string kind_name;  // "": the kind is told by the record file's name
  std::string out = "-";  // "-": standard output
  std::string input;      // the record file
  bool bom = true;
};

// `argv` with the program's name first. Options and files come in any order,
// read as typed: --help or --version answers unless something before it is
// wrong; "--" ends the options.
ImportLine ReadImportLine(std::span<const char* const> argv);
ExportLine ReadExportLine(std::span<const char* const> argv);

}  // namespace tagger
